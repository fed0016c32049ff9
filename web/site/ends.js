// What the page offers once a run has ended, so that it is never a dead end: play the same
// address again, open the editor, or go back to the start. Each keeps the query's options
// (?seed, ?pace, ?legend…) and leaves out what chose the run (?demo, ?editor, ?play, the
// fragment). For automation: [data-action=again], [data-action=editor], [data-action=start].
import { optionsAddress } from './share.js';

// Loads `url`; the same address is loaded again.
export function go(url) {
    if (url === window.location.href) window.location.reload();
    else window.location.assign(url);
}

// A button for automation's [data-action=ACTION] that does `act` when pressed.
export function choiceButton(action, label, act) {
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.action = action;
    button.textContent = label;
    button.addEventListener('click', act);
    return button;
}

// The button that opens the editor, the query's options kept.
export const editorButton = (label) => choiceButton('editor', label,
    () => go(optionsAddress(window.location, 'editor').toString()));

const choices = () => [
    choiceButton('again', 'Play again', () => window.location.reload()),
    editorButton('Open the editor'),
    choiceButton('start', 'Back to the start', () => go(optionsAddress(window.location).toString())),
];

// The three buttons in `nav`, hidden until show(). On a low viewport they may lie below the fold:
// show() scrolls them into view. The run has ended, so the screen may move then.
export function makeEnds(nav) {
    nav.replaceChildren(...choices());
    nav.hidden = true;
    return {
        show: () => {
            nav.hidden = false;
            nav.scrollIntoView({ block: 'nearest' });
        },
    };
}
