// The keyboard as in the window: the PC keys of `vilo --help` to the program (keys.js names
// them), with the default the browser would give them held back (F1 help, F3 find, F5 reload, F6
// and F10 its bars, Tab focus, Backspace, Ctrl+letter shortcuts...), and the window's own keys:
// Alt+Enter toggles fullscreen, F11 the legend, F12 saves a screenshot, Shift+F12 starts and ends
// a clip. Keys the browser keeps
// for itself whatever a page does (Ctrl+W, Ctrl+T, Ctrl+N) reach the page only in fullscreen
// with the keyboard locked (fullscreen.js). In the editor the undo keys go as `undo` and `redo`.
import { keyLine, keyText } from './keys.js';

// `send(line)` hands the program an input line; `commands` the page's own: fullscreen(),
// legend(), screenshot(), clip(); `textField` is the line editor's text field (text_input.js), whose
// typed text and composition reach the program through its input events, not here;
// `editor()` says whether the run is the editor's.
export function listenKeys({ send, commands, textField, editor = () => false }) {
    document.addEventListener('keydown', (event) => {
        // The drive panel's address field takes its own keys (to select and copy it).
        if (event.target.closest?.('#files input')) return;
        // The IME's keys while it composes are its own.
        if (event.isComposing || event.keyCode === 229) return;
        const own = ownCommand(event);
        if (own !== null) {
            event.preventDefault();
            if (!event.repeat) commands[own]();
            return;
        }
        const line = keyLine(event, { editor: editor() });
        const inField = event.target === textField;
        const text = line === null && !inField ? keyText(event) : null;
        if (line === null && text === null) return;
        event.preventDefault();
        send(line ?? `text ${text}`);
    });
}

// The window's own keys: which of the page's commands a key press is, or null.
function ownCommand({ key, altKey, ctrlKey, shiftKey }) {
    if (altKey && !ctrlKey && key === 'Enter') return 'fullscreen';
    if (key === 'F11' && !altKey && !ctrlKey && !shiftKey) return 'legend';
    if (key === 'F12' && !altKey && !ctrlKey && !shiftKey) return 'screenshot';
    if (key === 'F12' && shiftKey && !altKey && !ctrlKey) return 'clip';
    return null;
}
