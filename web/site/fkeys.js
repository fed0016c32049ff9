// The on-screen key bar: the PC-9801's function keys, ESC, HELP, the arrows and RETURN, which a
// click or a tap presses as the keyboard would (the same input lines), SHIFT for the next
// function key, and the page's own controls: the text field for typing (and the phone's
// on-screen keyboard), the pixel shape, fill, the legend and fullscreen. A press acts on pointer
// down and keeps the focus where it was; a disabled button does nothing.
const keys = [
    ['ESC', 'ESC'], ['F1', 'f·1'], ['F2', 'f·2'], ['F3', 'f·3'], ['F4', 'f·4'], ['F5', 'f·5'],
    ['F6', 'f·6'], ['F7', 'f·7'], ['F8', 'f·8'], ['F9', 'f·9'], ['F10', 'f·10'], ['HELP', 'HELP'],
    ['LEFT', '←'], ['UP', '↑'], ['DOWN', '↓'], ['RIGHT', '→'], ['BS', 'BS'], ['RETURN', 'RETURN'],
];

// `bar` is the element the buttons go in; `send(line)` the input; `onKey(name)` is told each key
// pressed (the line editor's text field follows F7 and F8); `controls` are the page's own:
// [{ id, label, title, toggle?, hidden?, action(button) }].
export function makeKeyBar(bar, { send, onKey, controls }) {
    let shift = null;
    const button = (label, title) => {
        const b = document.createElement('button');
        b.type = 'button';
        b.tabIndex = -1;
        b.textContent = label;
        if (title) b.title = title;
        bar.append(b);
        return b;
    };
    const pressed = (b, action) => {
        b.addEventListener('pointerdown', (event) => {
            if (event.button !== 0) return;
            event.preventDefault();
            action();
        });
        // Enter or Space on a button the keyboard reached, and assistive technology.
        b.addEventListener('click', (event) => { if (event.detail === 0) action(); });
        b.addEventListener('contextmenu', (event) => event.preventDefault());
    };
    shift = button('SHIFT', 'SHIFT for the next function key');
    shift.dataset.key = 'SHIFT';
    shift.setAttribute('aria-pressed', 'false');
    pressed(shift, () => shift.setAttribute('aria-pressed',
        shift.getAttribute('aria-pressed') === 'true' ? 'false' : 'true'));
    for (const [name, label] of keys) {
        const b = button(label, name);
        b.dataset.key = name;
        pressed(b, () => {
            let key = name;
            if (/^F\d+$/.test(name) && shift.getAttribute('aria-pressed') === 'true') {
                key = `SHIFT+${name}`;
                shift.setAttribute('aria-pressed', 'false');
            }
            send(`key ${key}`);
            onKey?.(key);
        });
    }
    for (const control of controls) {
        const b = button(control.label, control.title);
        b.dataset.control = control.id;
        b.classList.add('control');
        if (control.toggle !== undefined) b.setAttribute('aria-pressed', String(control.toggle));
        b.hidden = control.hidden ?? false;
        pressed(b, () => { if (!b.disabled) control.action(b); });
    }
}
