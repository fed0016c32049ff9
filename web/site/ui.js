// The page's controls around the screen: the keyboard (keyboard.js), the key bar (fkeys.js),
// touch (touch.js), the beep (beep.js), the line editor's text field (text_input.js), the
// screen's size (layout.js), fullscreen (fullscreen.js), the legend (legend.js), the beep's
// mute ([data-action=mute]), the editor's Undo and Redo ([data-action=undo], [data-action=redo])
// and the status line's place, under the legend.
//
// The query takes the window's options: ?aspect=4:3 (or square), ?fill, ?legend=on|off (on
// unless the browser's language is Japanese).
import { Beeper } from './beep.js';
import { makeKeyBar } from './fkeys.js';
import { toggleFullscreen, watchFullscreen } from './fullscreen.js';
import { listenKeys } from './keyboard.js';
import { Layout } from './layout.js';
import { Legend } from './legend.js';
import { TextInput } from './text_input.js';
import { listenTouch } from './touch.js';

// `canvas` the screen; `send(line)` the input; `screenshot()` a PNG data URL of the screen;
// `point(event)` the screen pixel under a mouse event or a touch; `query` the page's query;
// `sendSettled(line)` sends a button's release once the program has taken the press; `more`
// are the page's controls after the mute (fkeys.js's form), each with its data-action.
export function startUi({ canvas, send, sendSettled, screenshot, point, query, more = [] }) {
    const bar = document.getElementById('keybar');
    const field = document.getElementById('text-input');
    const legendLine = document.getElementById('legend');
    const flag = (name) => query.has(name) && !['off', '0', 'no'].includes(query.get(name));

    // The status line reads as one of the controls: it goes under the legend. It and the end
    // buttons come and go, and take no room from the screen.
    const controls = document.getElementById('controls');
    const status = document.getElementById('status');
    if (status !== null && status.parentElement !== controls) legendLine.after(status);
    const layout = new Layout(canvas, {
        controls,
        // The text field (while a name is typed) and a clip's offer come and go too.
        passing: [status, document.getElementById('ends'), field, document.getElementById('clip')]
            .filter((e) => e !== null),
        bar,
        aspect: query.get('aspect') === '4:3' ? '4:3' : 'square',
        fill: flag('fill'),
        alongside: [legendLine],
    });
    // As --legend: on unless the user reads Japanese, or as the query says.
    const legendAsked = query.get('legend');
    const legend = new Legend(legendLine, {
        shown: legendAsked === null ? !/^ja\b/i.test(navigator.language ?? '') : legendAsked !== 'off',
        onChange: () => {
            layout.fit();
            bar.querySelector('[data-control="legend"]')?.setAttribute('aria-pressed',
                String(legend.shown));
        },
    });
    const beeper = new Beeper();
    let takesName = false; // the line editor takes a name, as the host last said
    const text = new TextInput(field, { send, canvas, onChange: () => layout.fit() });

    const saveScreenshot = async () => {
        const link = document.createElement('a');
        link.href = await screenshot();
        const stamp = new Date().toISOString().replace(/\..*$/, '').replace(/[-:]/g, '')
            .replace('T', '-');
        link.download = `vilo-${stamp}.png`;
        link.click();
    };
    const commands = {
        fullscreen: toggleFullscreen,
        legend: () => legend.toggle(),
        screenshot: saveScreenshot,
        // Shift+F12, as in the window: the Record control's press.
        clip: () => bar.querySelector('[data-action=record]')?.click(),
    };
    const pressedState = (b, on) => b.setAttribute('aria-pressed', String(on));
    // The editor's Undo and Redo: shown once the run is known to be the editor's, and pressable
    // while the menu's legend has steps for them (the host refuses them elsewhere).
    let editor = false;
    const undoControls = [
        { id: 'undo', label: 'undo', title: 'undo the last step (Ctrl+Z)', hidden: true,
            action: () => send('undo') },
        { id: 'redo', label: 'redo', title: 'redo the step undone (Ctrl+Y)', hidden: true,
            action: () => send('redo') },
    ];
    const showSteps = () => {
        const steps = legend.steps();
        for (const { id, title } of undoControls) {
            const b = bar.querySelector(`[data-control="${id}"]`);
            b.disabled = steps[id] === 0;
            b.title = steps[id] === 0 ? title : `${title}: ${steps[id]}`;
        }
    };
    makeKeyBar(bar, {
        send,
        // F7 and F8 open the line editor: the text field takes the focus in the tap itself,
        // which is when a phone lets a page bring up its keyboard; if the line editor has not
        // opened a moment later (F7 and F8 do nothing in a dialog), it lets go again.
        onKey: (key) => {
            if (key !== 'F7' && key !== 'F8') return;
            text.editing(true);
            setTimeout(() => { if (!takesName) text.editing(false); }, 1000);
        },
        controls: [
            ...undoControls,
            { id: 'type', label: '⌨', title: 'type text (the on-screen keyboard)',
                action: () => text.editing(true) },
            { id: 'aspect', label: '4:3', title: 'pixel shape 4:3 (or square)',
                toggle: layout.aspect === '4:3', action: (b) => {
                    layout.set({ aspect: layout.aspect === '4:3' ? 'square' : '4:3' });
                    pressedState(b, layout.aspect === '4:3');
                } },
            { id: 'fill', label: 'fill', title: 'fill the page, not by whole numbers',
                toggle: layout.fill, action: (b) => {
                    layout.set({ fill: !layout.fill });
                    pressedState(b, layout.fill);
                } },
            { id: 'legend', label: 'EN', title: 'the English legend (F11)', toggle: legend.shown,
                action: () => legend.toggle() },
            { id: 'fullscreen', label: 'full', title: 'fullscreen (Alt+Enter)',
                action: toggleFullscreen },
            { id: 'mute', label: 'mute', title: 'mute the beep (kept for the next visits)',
                toggle: beeper.muted, action: (b) => {
                    beeper.setMuted(!beeper.muted);
                    pressedState(b, beeper.muted);
                } },
            ...more,
        ],
    });
    for (const { id } of [...undoControls, { id: 'mute' }, ...more])
        bar.querySelector(`[data-control="${id}"]`).dataset.action = id;
    showSteps();
    listenKeys({ send, commands, textField: field, editor: () => editor });
    listenTouch(canvas, { point, send, sendSettled });
    watchFullscreen(() => layout.fit());
    layout.fit();

    return {
        bell: () => beeper.beep(),
        beeper,
        layout,
        legend: (lines, tipLine, name) => {
            legend.show(lines, tipLine);
            showSteps();
            takesName = name;
            text.editing(name);
        },
        // The run is the editor's: its undo keys and the bar's Undo and Redo are the host's.
        editor: () => {
            editor = true;
            for (const { id } of undoControls) bar.querySelector(`[data-control="${id}"]`).hidden = false;
            layout.fit();
        },
        note: (line) => legend.note(line),
        fit: () => layout.fit(),
    };
}
