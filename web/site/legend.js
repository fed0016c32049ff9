// The English legend under the screen: the lines the program's host makes of row 25 from the
// message table (the window's legend, as text), or nothing. F11 and the bar's EN show or hide it.
export class Legend {
    constructor(element, { shown = true, onChange } = {}) {
        this.element = element;
        this.shown = shown;
        this.onChange = onChange;
        this.lines = [];
        element.hidden = !shown;
    }

    show(lines) {
        this.lines = lines;
        this.element.replaceChildren(...lines.map((line) => {
            const span = document.createElement('span');
            span.textContent = line;
            return span;
        }));
        this.onChange?.();
    }

    toggle() {
        this.shown = !this.shown;
        this.element.hidden = !this.shown;
        this.onChange?.();
    }
}
