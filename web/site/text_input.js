// The line editor's text field: what is typed in it, composed by an input method (Japanese,
// Chinese, a phone's keyboard with its suggestions) or not, goes to the program as `text` lines,
// a character a line, and the field is emptied again. It shows, and takes the focus (on a phone
// that brings up the system's on-screen keyboard), while the program's line editor takes a name;
// the keys the line editor uses (RETURN, BS, ESC, the arrows) go through keyboard.js.
export class TextInput {
    // `field` is an <input>; `send(line)` the input; `canvas` takes the focus back; `onChange`
    // is told when the field shows or hides.
    constructor(field, { send, canvas, onChange }) {
        this.field = field;
        this.onChange = onChange;
        this.canvas = canvas;
        this.send = send;
        this.composing = false;
        field.addEventListener('compositionstart', () => { this.composing = true; });
        field.addEventListener('compositionend', () => {
            this.composing = false;
            this.flush();
        });
        field.addEventListener('input', (event) => {
            if (!this.composing && !event.isComposing) this.flush();
        });
    }

    // Sends what the field holds and empties it.
    flush() {
        const text = this.field.value;
        this.field.value = '';
        for (const ch of text) {
            if (ch < ' ' || ch === '\u007f') continue;
            this.send(ch === ' ' ? 'key SPACE' : `text ${ch}`);
        }
    }

    // Whether the line editor takes a name now: the field shows and has the focus, or hides and
    // gives the focus back to the screen.
    editing(on) {
        if (this.field.classList.contains('editing') !== on) {
            this.field.classList.toggle('editing', on);
            this.onChange?.();
        }
        if (on) {
            this.field.focus({ preventScroll: true });
        } else if (document.activeElement === this.field) {
            this.flush();
            this.canvas.focus({ preventScroll: true });
        }
    }
}
