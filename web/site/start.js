// The start page: the page's address chose no run (share.js runChosen). It says what vilo is and
// offers the runs: the demo (?demo) and the editor (?editor), and, when the page keeps an editor
// session, that session resumed (?resume), each with the query's options kept; and the tip that
// loads the sample face in the editor. It runs no program: no module is downloaded and no canvas
// is shown (start.css hides the screen and its controls in the state 'start').
// For automation: [data-action=demo], [data-action=editor], [data-action=resume].
import { optionsAddress } from './share.js';
import { choiceButton, editorButton, go } from './ends.js';
import { openSessions } from './drive_store.js';

const runButton = (word, label) => choiceButton(word, label,
    () => go(optionsAddress(window.location, word).toString()));

// The start page shown in `section` (index.html has its heading and tip), once the choices are
// known.
export async function showStart(section) {
    const choices = section.querySelector('#start-choices');
    const kept = await (await openSessions()).list().catch(() => []);
    choices.replaceChildren(runButton('demo', 'Watch the demo'), editorButton('Make your own'),
        ...kept.length > 0 ? [runButton('resume', 'Resume the last session')] : []);
    section.hidden = false;
}

// The line a shared scene's page shows over the legend: what plays, and the way to the editor.
export function showShared(line) {
    line.replaceChildren('This plays a scene someone shared. ', editorButton('Make your own'));
    line.hidden = false;
}
