// The PC keys of `vilo --help` as the input tape names the PC-9801 keys they press: what the
// window does with the same keys, from the browser's KeyboardEvent.key.
const plain = {
    Escape: 'ESC', Enter: 'RETURN', Backspace: 'BS', Tab: 'TAB', Insert: 'INS', Delete: 'DEL',
    ArrowUp: 'UP', ArrowDown: 'DOWN', ArrowLeft: 'LEFT', ArrowRight: 'RIGHT', Home: 'HOME',
    End: 'HELP', PageDown: 'ROLLUP', PageUp: 'ROLLDOWN', Pause: 'STOP',
};

// The input line for a key press, or null when the key types text (its text goes as `text`) or
// is not the program's. In the editor (`editor`), the undo keys are the host's, as in the
// window: Ctrl+Z (Cmd+Z on a Mac) is `undo`; Ctrl+Y and Ctrl+Shift+Z (Cmd+Shift+Z) are `redo`.
// The host takes them at the menu and refuses them elsewhere.
export function keyLine(event, { editor = false } = {}) {
    const { key, shiftKey, ctrlKey, altKey } = event;
    const undo = undoLine(event);
    if (editor && undo !== null) return undo;
    const fn = /^F([1-9]|10)$/.exec(key);
    if (fn) return `key ${shiftKey ? 'SHIFT+' : ''}${key}`;
    if (key === 'Home' && shiftKey) return 'key SHIFT+HOME';
    if (key in plain) return `key ${plain[key]}`;
    // CTRL+letter; with Alt too it is left to text, where AltGr layouts type characters.
    if (ctrlKey && !altKey && /^[a-zA-Z]$/.test(key)) return `key CTRL+${key.toUpperCase()}`;
    if (key === ' ' && !ctrlKey && !altKey) return 'key SPACE';
    return null;
}

// The editor's undo line for a key press, or null: Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z (Ctrl+Shift+Y
// too, as in the window), and Cmd+Z and Cmd+Shift+Z.
function undoLine({ key, shiftKey, ctrlKey, altKey, metaKey }) {
    if (altKey || ctrlKey === metaKey) return null;
    const letter = key.toUpperCase();
    if (letter === 'Z') return shiftKey ? 'redo' : 'undo';
    if (letter === 'Y' && ctrlKey) return 'redo';
    return null;
}

// The text a key press types, or null.
export function keyText(event) {
    if (event.ctrlKey || event.metaKey || event.isComposing) return null;
    if (event.key.length === 0 || [...event.key].length !== 1 || event.key === ' ') return null;
    return event.key;
}
