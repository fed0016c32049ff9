// The start page: the page's address chose no run (share.js runChosen). It says what vilo is and
// offers two runs: the demo (?demo) and the editor (?editor), each with the query's options kept,
// and the tip that loads the sample face in the editor. It runs no program: no module is
// downloaded and no canvas is shown (start.css hides the screen and its controls in the state
// 'start').
// For automation: [data-action=demo], [data-action=editor].
import { optionsAddress } from './share.js';
import { choiceButton, editorButton, go } from './ends.js';

// The start page shown in `section` (index.html has its heading and tip).
export function showStart(section) {
    const choices = section.querySelector('#start-choices');
    choices.replaceChildren(
        choiceButton('demo', 'Watch the demo', () => go(optionsAddress(window.location, 'demo').toString())),
        editorButton('Make your own'));
    section.hidden = false;
}

// The line a shared scene's page shows over the legend: what plays, and the way to the editor.
export function showShared(line) {
    line.replaceChildren('This plays a scene someone shared. ', editorButton('Make your own'));
    line.hidden = false;
}
