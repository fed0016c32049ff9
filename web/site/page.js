// The page: the program's screen on the canvas, the keyboard and the mouse to the program, and
// the hooks for automation. The program runs in a worker when the page is cross-origin isolated
// (SharedArrayBuffer and Atomics.wait: worker.js), else on this thread (single.js).
//
// The address gives the command line (share.js: the query's options, ?demo, ?editor,
// ?play=NAME, ?resume, #scene=, #tape=); ui.js takes the window's (?aspect, ?fill, ?legend);
// drive A: holds the user's files over the samples (drive_panel.js). An address that chooses no run is
// the start page (start.js): it runs no program.
//
// For automation: document.documentElement.dataset.viloState is 'start' (the start page: no run,
// no screen, and none of the rest below), 'starting', 'running', 'waiting' (the program waits for
// input and nothing is pending) or 'ended'; vilo.screenshot() resolves to
// the screen as a PNG data URL, the pixels --screenshot writes (blinking text lit: the program
// composes it; once it has ended, the canvas as last shown); vilo.send(line) hands the program a
// line of the input tape's language; vilo.status is the exit status once ended (-1: the run
// could not start or failed, and vilo.failure says why, else null); vilo.build is
// 'worker' or 'single'; vilo.firstFrame(), vilo.firstLit() (the first frame not all black, where
// a recording starts) and vilo.firstTimes (each state's first moment) are milliseconds since
// the page's start; vilo.waits counts the times the program began to wait, vilo.framesDrawn the
// frames drawn on the canvas;
// vilo.sessions.list() the editor sessions kept ({name, size}, once the run's reports are
// written); vilo.beeps() the beeps sounded, vilo.silenced() those the mute kept quiet;
// vilo.recording() the last clip's bytes (record.js: the Record control, and ?record's GIF of
// the whole run), a Uint8Array, or null.
import { InputPacer } from './input_pacer.js';
import { InputRing } from './input_ring.js';
import { screenHeight, screenWidth, rgbaOf } from './screen.js';
import { startUi } from './ui.js';
import { commandLine, runChosen, sceneFile } from './share.js';
import { showShared, showStart } from './start.js';
import { makeEnds } from './ends.js';
import { pageText } from './page_text.js';
import { openDrive, setImageImporter } from './drive_panel.js';
import { openSessions } from './drive_store.js';
import { importImage } from './image_files.js';
import { registerOffline } from './offline.js';
import { makeRecorder } from './record.js';

const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', { alpha: false });
const statusLine = document.getElementById('status');
const root = document.documentElement;

// Each state's first moment (performance.now()), for measuring.
const firstTimes = {};
const setState = (state) => {
    if (state === 'waiting' && root.dataset.viloState !== 'waiting') vilo.waits += 1;
    root.dataset.viloState = state;
    firstTimes[state] ??= performance.now();
};

const query = () => new URLSearchParams(window.location.search);

// The user's drive (drive_panel.js), the editor sessions kept (drive_store.js) and the run's
// command line from the address.
let drive = null;
let sessions = null;
async function prepareRun(shared) {
    const files = await (await fetch('files.json')).json();
    drive = await openDrive({
        panel: document.getElementById('files'), shared, samples: files.A ?? [],
        // The status line takes no room from the screen (layout.js): what it says moves nothing.
        wake: () => send(''), say: (text) => { statusLine.textContent = text; },
        note: (line) => ui.note(line),
    });
    vilo.drive = drive.automation;
    sessions = await openSessions();
    vilo.sessions = {
        list: async () => (await sessions.list()).map(({ name, data }) => ({ name, size: data.length })),
    };
    const kept = (await sessions.list()).map(({ name, data }) => ({ name, data }));
    const run = commandLine(query(), window.location.hash,
        { demo: files.demo ?? [], userNames: drive.names });
    if (run.problems.length > 0) statusLine.textContent = pageText(run.problems.join(' '));
    if (run.pageFiles.some((f) => f.name === sceneFile)) {
        showShared(document.getElementById('shared'));
        ui.fit();
    }
    // ?record: the whole run is recorded, as --record records it, and offered at its end.
    const args = query().has('record') ? ['--record', '/vilo.gif', ...run.args] : run.args;
    if (run.editor) ui.editor();
    return { args, drive: { ...drive.forRun(run.pageFiles), sessions: kept } };
}

// The program's last frame not yet drawn.
let latestScreen = null;
function drawLatest() {
    if (latestScreen === null) return;
    context.putImageData(new ImageData(rgbaOf(latestScreen), screenWidth, screenHeight), 0, 0);
    latestScreen = null;
    if (firstFrameAt === null) firstFrameAt = performance.now();
    vilo.framesDrawn += 1;
}

// Screenshots asked of the program and not yet answered.
const shotsAwaited = [];
function screenshot() {
    if (root.dataset.viloState === 'ended' || ring === null) {
        drawLatest();
        return Promise.resolve(canvas.toDataURL('image/png'));
    }
    return new Promise((resolve) => {
        shotsAwaited.push(resolve);
        send('shot screen.png');
    });
}

// What the program reports.
let firstFrameAt = null;
// The first frame that is not all black: where a recording of the run (--record) starts.
let firstLitAt = null;
const allBlack = (screen) => new Uint32Array(screen).every((pixel) => pixel === 0);
let errors = '';
function onReport(message) {
    switch (message.type) {
    case 'frame':
        if (firstLitAt === null && !allBlack(message.screen)) {
            firstLitAt = performance.now();
            inputOpen = true;
        }
        // Drawn at the display's next frame, the latest only.
        if (latestScreen === null) requestAnimationFrame(drawLatest);
        latestScreen = message.screen;
        break;
    case 'shot': {
        // Unasked for: the run's last screen, shown from its end on.
        if (shotsAwaited.length === 0) {
            if (latestScreen === null) requestAnimationFrame(drawLatest);
            latestScreen = message.screen;
            break;
        }
        const shot = document.createElement('canvas');
        shot.width = screenWidth;
        shot.height = screenHeight;
        shot.getContext('2d').putImageData(
            new ImageData(rgbaOf(message.screen), screenWidth, screenHeight), 0, 0);
        const url = shot.toDataURL('image/png');
        for (const resolve of shotsAwaited.splice(0)) resolve(url);
        break;
    }
    case 'state':
        loaded();
        if (message.state === 'waiting') inputOpen = true;
        setState(message.state);
        break;
    case 'pointer': canvas.classList.toggle('program-pointer', message.hidden); break;
    case 'bell': ui.bell(); break;
    case 'legend':
        ui.legend(message.lines.map(pageText), message.tipLine,
            message.takesName);
        break;
    case 'stdout': break;
    case 'stderr':
        if (message.text) console.warn(message.text.trimEnd());
        errors += message.text ?? '';
        break;
    case 'file': case 'removed': drive.report(message); break;
    // A session the browser will not store is lost to --resume, and only to it: the run goes on.
    case 'session':
        sessions.keep(message.name, new Uint8Array(message.data)).catch((e) => console.warn(`session not kept: ${e}`));
        break;
    case 'session-removed': sessions.remove(message.name).catch(() => {}); break;
    case 'clip': recorder.clip(message.bytes); break;
    case 'loading': showLoading(message); break;
    case 'failed': failed(message.reason); break;
    case 'exit':
        if (vilo.failure !== null) break;
        vilo.status = message.status;
        recorder.ended();
        setState('ended');
        for (const resolve of shotsAwaited.splice(0)) resolve(canvas.toDataURL('image/png'));
        // A command line vilo refused (status 2) says why. Else the legend says that the run has
        // ended, and the status line says nothing more.
        statusLine.textContent = message.status === 2 && errors
            ? pageText(errors.trim().split('\n')[0]) : '';
        ended();
        break;
    }
}

// The status line while the modules download and compile: what it said before (the address's
// problems) and the progress after it. It is given back once the program runs. The screen is not
// fitted again for it: the status line, under the legend, only lengthens the page.
let beforeLoading = null;
let loadingLine = null;
function showLoading({ loaded, total, compiling }) {
    if (loadingLine === null) beforeLoading = statusLine.textContent;
    else if (statusLine.textContent !== loadingLine) return; // the drive has said something since
    const megabytes = (bytes) => (bytes / 1e6).toFixed(1);
    const progress = compiling ? 'starting…'
        : total > 0 ? `${Math.floor(loaded * 100 / total)} % of ${megabytes(total)} MB`
            : `${megabytes(loaded)} MB`;
    loadingLine = [beforeLoading, `Loading vilo: ${progress}`].filter(Boolean).join(' ');
    statusLine.textContent = loadingLine;
}
function loaded() {
    if (loadingLine !== null && statusLine.textContent === loadingLine) {
        statusLine.textContent = beforeLoading;
    }
    loadingLine = null;
}

// The run has ended: the legend says so, not the last prompt, and the page offers what next.
// The end buttons, like the status line, take no room from the screen: it stays where it was.
function ended() {
    ui.legend(['The run has ended.', 'Play again, open the editor, or go back to the start.'], 1,
        false);
    ends.show();
    ui.fit();
}

// The run could not start, or stopped on an error: the status line says so and why, and the run
// has ended (vilo.status -1, vilo.failure the reason).
function failed(error) {
    const reason = pageText(error);
    loaded();
    const started = firstTimes.running !== undefined;
    vilo.failure = reason;
    vilo.status = -1;
    recorder?.ended();
    setState('ended');
    for (const resolve of shotsAwaited.splice(0)) resolve(canvas.toDataURL('image/png'));
    statusLine.textContent = `${started ? 'The run failed' : 'vilo could not start'}: ${reason}`;
    ended();
}

// Input: lines of the input tape's language.
let ring = null;
// The user's keys, taps and mouse reach the program only once it has shown its first screen (a
// frame not all black) or waits for input: what is typed while the page loads is let go.
let inputOpen = false;
const userSend = (line) => { if (inputOpen) vilo.send(line); };
const userSendSettled = (line) => { if (inputOpen) pacer.sendSettled(line); };
let ui = null;
let ends = null;
let recorder = null;
// A run that has ended takes no more input: its lines are let go.
const pacer = new InputPacer((line) => ring !== null &&
    (root.dataset.viloState === 'ended' || ring.write(line)));
const send = (line) => pacer.send(line);

function screenPoint(event) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor((event.clientX - box.left) * screenWidth / box.width);
    const y = Math.floor((event.clientY - box.top) * screenHeight / box.height);
    return {
        x: Math.min(screenWidth - 1, Math.max(0, x)), y: Math.min(screenHeight - 1, Math.max(0, y)),
    };
}

const buttonName = (button) => (button === 0 ? 'left' : button === 2 ? 'right' : null);
const buttonsDown = new Set();

function listen() {
    // Over the canvas, and anywhere while a button is down (off the screen the machine's pointer
    // stays at the nearest edge).
    window.addEventListener('mousemove', (event) => {
        if (event.target !== canvas && buttonsDown.size === 0) return;
        const { x, y } = screenPoint(event);
        userSend(`move ${x} ${y}`);
    });
    canvas.addEventListener('mousedown', (event) => {
        const name = buttonName(event.button);
        if (name === null) return;
        event.preventDefault();
        canvas.focus();
        const { x, y } = screenPoint(event);
        if (!inputOpen) return;
        buttonsDown.add(name);
        userSend(`move ${x} ${y}; press ${name}`);
    });
    // A release reaches the program wherever the pointer is, so that no button stays down.
    window.addEventListener('mouseup', (event) => {
        const name = buttonName(event.button);
        if (name === null || !buttonsDown.delete(name)) return;
        pacer.sendSettled(`release ${name}`);
    });
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());
}

async function start() {
    if (!runChosen(query(), window.location.hash)) {
        await showStart(document.getElementById('start'));
        setState('start');
        return;
    }
    setState('starting');
    registerOffline(vilo);
    // The Record control, and its clips offered under the key bar.
    const offer = document.createElement('p');
    offer.id = 'clip';
    offer.hidden = true;
    document.getElementById('keybar').after(offer);
    const play = query().get('play');
    recorder = makeRecorder({
        send, offer, onChange: () => ui.fit(),
        name: play ? `${play.replace(/\.[^.]*$/, '')}.gif` : 'vilo.gif',
    });
    // The keyboard, the key bar, touch, the beep, the text field, the layout and the legend;
    // what they send goes through vilo.send.
    ui = startUi({ canvas, send: userSend, sendSettled: userSendSettled, screenshot,
        point: screenPoint, query: query(), more: [recorder.control] });
    recorder.bind(document.getElementById('keybar'));
    ends = makeEnds(document.getElementById('ends'));
    context.fillStyle = '#000';
    context.fillRect(0, 0, screenWidth, screenHeight);
    vilo.build = self.crossOriginIsolated ? 'worker' : 'single';
    if (typeof WebAssembly !== 'object') {
        failed('this browser does not run WebAssembly');
        return;
    }
    ring = InputRing.make(self.crossOriginIsolated);
    const { args, drive: files } = await prepareRun(self.crossOriginIsolated);
    listen();
    if (vilo.build === 'worker') {
        const worker = new Worker('worker.js', { type: 'module' });
        worker.onmessage = ({ data }) => onReport(data);
        worker.onerror = (event) => failed(event.message || 'worker.js could not be loaded');
        worker.postMessage({ type: 'start', args, ring: ring.buffer, drive: files });
    } else {
        const { runSingle } = await import('./single.js');
        runSingle({ args, ring, report: onReport, drive: files });
    }
}

const vilo = {
    screenshot,
    send,
    status: null,
    failure: null,
    build: null,
    firstFrame: () => firstFrameAt,
    firstLit: () => firstLitAt,
    firstTimes,
    waits: 0,
    framesDrawn: 0,
    beeps: () => ui?.beeper.sounded ?? 0,
    silenced: () => ui?.beeper.silenced ?? 0,
    recording: () => recorder?.recording() ?? null,
};
window.vilo = vilo;
setImageImporter(importImage);
start().catch((e) => failed(String(e?.message ?? e).split('\n')[0]));
