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

    // The lines, and the first of the tip's (-1: none).
    show(lines, tipLine = -1) {
        this.lines = lines;
        this.element.replaceChildren(...lines.map((line, i) => {
            const span = document.createElement('span');
            span.textContent = line;
            if (tipLine >= 0 && i >= tipLine) span.className = 'tip';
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
