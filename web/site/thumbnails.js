// Thumbnails of the drive's hair scenes: each scene's last screen, as
// `vilo --headless --seed 1 --screenshot` writes it, played in a worker of its own
// (thumb_worker.js) with the drives a run has. One worker makes them one after another, and the
// first waits until the page's own run has started. A thumbnail is kept for the page's life
// under the bytes it was made from (the scene's name and bytes and the pictures on the drive):
// a scene whose bytes change, or whose pictures do, is played again.
//
// A scene the program does not play through (a picture missing, a line it skips) has no
// thumbnail: its result says why, in the words the page uses (page_text.js).
import { commandLine } from './share.js';
import { pageText } from './page_text.js';

// The fixed seed makes a scene's thumbnail the same at each visit.
const headlessOptions = (name) => ['--headless', '--seed', '1', '--screenshot', `/out/${name}.png`];

// The command line that plays /A/NAME headless: the drives as the page's run has them.
function thumbnailArgs(name) {
    const { args } = commandLine(new URLSearchParams({ play: name }), '', { demo: [], userNames: [name] });
    const scripts = args.indexOf('--');
    return [...args.slice(0, scripts), ...headlessOptions(name), ...args.slice(scripts)];
}

// Resolves once the page's run has left its start (its module loaded), at once on a page with
// no run.
function runStarted() {
    const root = document.documentElement;
    const started = () => root.dataset.viloState !== 'starting';
    if (started()) return Promise.resolve();
    return new Promise((resolve) => {
        const watch = new MutationObserver(() => {
            if (!started()) return;
            watch.disconnect();
            resolve();
        });
        watch.observe(root, { attributes: true, attributeFilter: ['data-vilo-state'] });
    });
}

// A digest of the scene's name and bytes and of the pictures' names and bytes, as hex: the key
// a thumbnail is kept under.
async function keyOf(name, scene, pictures) {
    const encoder = new TextEncoder();
    const parts = [name, scene, ...pictures.flatMap((p) => [p.name, p.data])]
        .map((part) => (typeof part === 'string' ? encoder.encode(part) : part));
    const joined = new Uint8Array(parts.reduce((n, part) => n + 4 + part.length, 0));
    const view = new DataView(joined.buffer);
    let at = 0;
    for (const part of parts) {
        view.setUint32(at, part.length, true);
        joined.set(part, at + 4);
        at += 4 + part.length;
    }
    // No digest outside a secure context: the bytes themselves are the key there.
    if (globalThis.crypto?.subtle === undefined) return new TextDecoder('latin1').decode(joined);
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', joined));
    return [...digest].map((b) => b.toString(16).padStart(2, '0')).join('');
}

// Why a run gave no thumbnail, from what it wrote to its standard error and its exit status
// (1 is the program's own end), or null when it played through.
export function failureOf({ png, errors, status }) {
    const lines = errors.split('\n').filter((line) => line.trim() !== '');
    if (lines.length > 0) {
        const first = pageText(lines[0]).replace(/^vilo: /, '');
        return lines.length === 1 ? first : `${first} (and ${lines.length - 1} more)`;
    }
    if (status !== 1) return `the program ended with status ${status}`;
    if (png === null) return 'the program wrote no screenshot';
    return null;
}

export function makeThumbnails() {
    let worker = null;
    let workerFailure = null;
    let nextId = 0;
    const waiting = new Map(); // id -> resolve
    const made = new Map(); // key -> Promise of {png, url, reason}
    const started = runStarted();

    function ask(message) {
        if (worker === null && workerFailure === null) {
            worker = new Worker('thumb_worker.js', { type: 'module' });
            worker.onmessage = ({ data }) => {
                waiting.get(data.id)?.(data);
                waiting.delete(data.id);
            };
            worker.onerror = (event) => {
                workerFailure = `vilo: ${event.message || 'thumb_worker.js could not be loaded'}\n`;
                for (const [id, resolve] of waiting) resolve({ id, png: null, errors: workerFailure, status: -1 });
                waiting.clear();
            };
        }
        if (workerFailure !== null) return Promise.resolve({ png: null, errors: workerFailure, status: -1 });
        const id = nextId++;
        return new Promise((resolve) => {
            waiting.set(id, resolve);
            worker.postMessage({ id, ...message });
        });
    }

    async function make(name, scene, pictures) {
        await started;
        const answer = await ask({
            args: thumbnailArgs(name), name,
            files: [...pictures, { name, data: scene }],
        });
        const reason = failureOf(answer);
        if (reason !== null) return { png: null, url: null, reason };
        const url = URL.createObjectURL(new Blob([answer.png], { type: 'image/png' }));
        return { png: answer.png, url, reason: null };
    }

    return {
        // The thumbnail of the scene `name` (its bytes `scene`) over the drive's pictures
        // [{name, data}]: resolves to {png, url, reason}, the PNG's bytes and an object URL of
        // it, or nulls and why there is none.
        async get(name, scene, pictures) {
            const key = await keyOf(name, scene, pictures);
            if (!made.has(key)) made.set(key, make(name, scene, pictures));
            return made.get(key);
        },
    };
}
