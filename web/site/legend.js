// The English legend under the screen: the lines the program's host makes of row 25 from the
// message table (the window's legend, as text), or nothing. F11 and the bar's EN show or hide it.
export class Legend {
    constructor(element, { shown = true, onChange } = {}) {
        this.element = element;
        this.shown = shown;
        this.onChange = onChange;
        this.lines = [];
        this.tipLine = -1;
        this.noteText = null;
        element.hidden = !shown;
    }

    // The lines, and the first of the tip's (-1: none).
    show(lines, tipLine = -1) {
        this.lines = lines;
        this.tipLine = tipLine;
        const spans = lines.map((line, i) => {
            const span = document.createElement('span');
            // A line of entries (`F1 Grow · F2 Density`) wraps only at its separators.
            const entries = line.split(' · ');
            if (entries.length < 2) span.textContent = line;
            else span.replaceChildren(...entries.flatMap((text, n) => {
                const entry = document.createElement('span');
                entry.className = 'entry';
                entry.textContent = text;
                return n === 0 ? [entry] : [' · ', entry];
            }));
            if (tipLine >= 0 && i >= tipLine) span.className = 'tip';
            return span;
        });
        if (this.noteText !== null) {
            const span = document.createElement('span');
            span.textContent = this.noteText;
            span.className = 'note';
            spans.push(span);
        }
        this.element.replaceChildren(...spans);
        this.onChange?.();
    }

    // The steps the menu's legend says can be undone and redone, from its entries
    // `Ctrl+Z Undo (N)` and `Ctrl+Y Redo (N)`: 0 where it has none. The notes are left out.
    steps() {
        const entries = this.lines.slice(0, this.tipLine < 0 ? undefined : this.tipLine)
            .flatMap((line) => line.split(' · '));
        const count = (pattern) => Number(entries.map((e) => pattern.exec(e)).find(Boolean)?.[1] ?? 0);
        return { undo: count(/^Ctrl\+Z Undo \((\d+)\)$/), redo: count(/^Ctrl\+Y Redo \((\d+)\)$/) };
    }

    // The page's own line under the program's (a file not kept), or none (null).
    note(text) {
        this.noteText = text;
        this.show(this.lines, this.tipLine);
    }

    toggle() {
        this.shown = !this.shown;
        this.element.hidden = !this.shown;
        this.onChange?.();
    }
}
