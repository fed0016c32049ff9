// What the page offers once a run has ended, so that it is never a dead end: play the same
// address again, open the editor, or go back to the start. Each keeps the query's options
// (?seed, ?pace, ?legend…) and leaves out what chose the run (?editor, ?play, the fragment).
// For automation: [data-action=again], [data-action=editor], [data-action=start].
import { optionsAddress } from './share.js';

function go(url) {
    if (url === window.location.href) window.location.reload();
    else window.location.assign(url);
}

const choices = [
    ['again', 'Play again', () => window.location.reload()],
    ['editor', 'Open the editor', () => go(optionsAddress(window.location, 'editor').toString())],
    ['start', 'Back to the start', () => go(optionsAddress(window.location).toString())],
];

// The three buttons in `nav`, hidden until show().
export function makeEnds(nav) {
    nav.replaceChildren(...choices.map(([action, label, act]) => {
        const button = document.createElement('button');
        button.type = 'button';
        button.dataset.action = action;
        button.textContent = label;
        button.addEventListener('click', act);
        return button;
    }));
    nav.hidden = true;
    return { show: () => { nav.hidden = false; } };
}
