#!/usr/bin/env node
// Times undo and redo in the page's worker build: vilo.wasm from the site at URL, in a Web Worker
// of headless chromium, under the page's WASI and its imports (machine.js), as the page runs the
// editor (no --headless), with `--pace PACE --seed 1` (PACE from the environment, `off` unless
// set). The editor session of TAPE is typed in as a user would: a line once the program waits
// for input, and after a step's last line once it has gone round its menu's loop. Then REQUESTS
// Ctrl+Z and Ctrl+Y in turn, as the page's keyboard sends them, each once the host has told the
// page nothing for a while. Each is timed from the moment the host takes its line to the next
// frame it presents. Then ESC ends the session. Prints JSON: buildMs (the session typed in),
// undoMs and redoMs (each request), status (the run's exit status) and stderr.
//   web_undo.mjs URL TAPE [REQUESTS]
import { readFile } from 'node:fs/promises';
import process from 'node:process';
import { launchChromium } from '../web/tools/chromium.mjs';

const [url, tapePath, requestsText] = process.argv.slice(2);
if (!url || !tapePath) {
    process.stderr.write('usage: web_undo.mjs URL TAPE [REQUESTS]\n');
    process.exit(2);
}
const requests = Number(requestsText ?? 40);
const site = new URL('./', url).href;

const lines = (await readFile(tapePath, 'utf8')).split('\n').filter((line) => line !== '');

// Whether each line ends a step: a dialog's RETURN, or the release of a hair's tip (its second
// release; each hair's root is clicked with a press on the line of its move).
let releases = 0;
const ends = lines.map((line) => {
    if (line === 'key RETURN') releases = 0;
    else if (line === 'release left') ++releases;
    else return false;
    return releases % 2 === 0;
});

// The worker: the program's input comes from the lines above, taken through the host's `input`
// import, one at a time.
const workerSource = `
import { fetchFiles, makeImports, runToEnd } from '${site}machine.js';
self.onmessage = async ({ data }) => {
    const base = new URL('${site}');
    const settleMs = 250;
    const module = await WebAssembly.compileStreaming(fetch(new URL('vilo.wasm', base)));
    const folders = await fetchFiles(base);
    let next = 0;           // the next line to type
    let waiting = false;    // the program waits for input: the next line may come
    let askedAt = null;     // an undo or a redo taken, its frame not yet shown
    let requested = 0;
    let buildMs = null;
    let ended = false;      // ESC given: the session ends
    const undoMs = [], redoMs = [];
    const start = performance.now();
    let sleeps = 0; // the host's sleeps since the program last began to wait
    let newsAt = 0; // when the host last told the page anything: a frame, a state, the legend
    // Once the session is typed in, a request comes when the host has told nothing for a while:
    // the program then waits at the menu, and the next frame is the request's.
    const give = () => {
        if (askedAt !== null || ended || (!waiting && buildMs === null)) return '';
        // After a step's last line the program goes round its menu's loop before the next: so
        // the menu's wait sees the step end, as it does between a user's clicks.
        if (next > 0 && next <= data.lines.length && data.ends[next - 1] && sleeps < 2)
            return '';
        if (next < data.lines.length) {
            waiting = false;
            return data.lines[next++] + '\\n';
        }
        if (buildMs === null) buildMs = performance.now() - start;
        if (performance.now() - newsAt < settleMs) return '';
        if (requested === data.requests) {
            ended = true;
            return 'key ESC\\n';
        }
        askedAt = performance.now();
        return requested++ % 2 ? 'key CTRL+Y\\n' : 'key CTRL+Z\\n';
    };
    const encoder = new TextEncoder();
    let pending = new Uint8Array(0);
    const ring = {
        read(into) {
            if (askedAt !== null && performance.now() - askedAt > 10000)
                throw new Error('no frame came after request ' + requested);
            if (pending.length === 0) pending = encoder.encode(give());
            const n = Math.min(pending.length, into.length);
            into.set(pending.subarray(0, n));
            pending = pending.subarray(n);
            return n;
        },
    };
    const sleeper = new Int32Array(new SharedArrayBuffer(4));
    let stderr = '';
    const report = (m) => {
        if (m.type === 'stderr') stderr += m.text;
        if (m.type === 'state' && m.state === 'waiting') {
            waiting = true;
            sleeps = 0;
        }
        newsAt = performance.now();
        if (m.type === 'frame' && askedAt !== null) {
            (requested % 2 ? undoMs : redoMs).push(performance.now() - askedAt);
            askedAt = null;
        }
    };
    const run = makeImports({
        args: ['--pace', data.pace, '--seed', '1', '--drive', 'A=/A'],
        folders, ring, report, resumable: null, drive: { pageFiles: [] },
        sleep: (ms) => {
            ++sleeps;
            if (pending.length === 0) Atomics.wait(sleeper, 0, 0, Math.min(ms, settleMs / 5));
        },
    });
    const instance = await WebAssembly.instantiate(module, run.imports);
    run.bind(instance);
    let status = null;
    try {
        status = runToEnd(run.wasi, instance);
    } catch (e) {
        stderr += String(e);
    }
    self.postMessage({ buildMs, undoMs, redoMs, status, stderr });
};`;

const browser = await launchChromium();
let exitStatus = 0;
try {
    const page = await browser.newPage();
    // A document of the site's origin, so that the worker may import the site's modules; the
    // isolation headers give it SharedArrayBuffer, which its sleep waits on.
    await page.goto(new URL('site.json', site).href);
    const measured = await page.evaluate((source, sessionLines, sessionEnds, count, pace) => new Promise((resolve, reject) => {
        const blob = new Blob([source], { type: 'text/javascript' });
        const worker = new Worker(URL.createObjectURL(blob), { type: 'module' });
        worker.onmessage = ({ data }) => resolve(data);
        worker.onerror = (e) => reject(new Error(e.message));
        worker.postMessage({ lines: sessionLines, ends: sessionEnds, requests: count, pace });
    }), workerSource, lines, ends, requests, process.env.PACE ?? 'off');
    process.stdout.write(JSON.stringify(measured) + '\n');
} catch (e) {
    process.stderr.write(`web_undo: ${e}\n`);
    exitStatus = 1;
} finally {
    await browser.close();
}
process.exit(exitStatus);
