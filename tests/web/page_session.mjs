// The page's host keeps its editor session and takes --resume, under node with a page of its own
// making: `page_session.mjs VILO_WASM FOLDER ARGS...` runs vilo.wasm as the page would, with FOLDER
// as its whole file system (its /), the environment XDG_STATE_HOME=/state and the current folder
// /A. The page's clock is virtual: each wait moves it to its deadline. Input lines come from
// standard input, one each time the program says it waits, and a `close` after the last.
// The status is the run's.
import { chmodSync, lstatSync, readFileSync, statSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import process from 'node:process';
import { WASI } from 'node:wasi';

const [wasmPath, folder, ...args] = process.argv.slice(2);
if (!wasmPath || !folder) {
    process.stderr.write('usage: page_session.mjs VILO_WASM FOLDER [ARGS...]\n');
    process.exit(2);
}
const lines = readFileSync(0, 'utf8').split('\n').filter((line) => line.trim() !== '');
lines.push('close');

const wasi = new WASI({
    version: 'preview1',
    args: ['vilo', ...args],
    env: { XDG_STATE_HOME: '/state', PWD: '/A' },
    preopens: { '/': folder },
    returnOnExit: true,
});
let memory = null;
let clock = 0;
let pending = '';
const waiting = 2;
const page = {
    attached: () => 1,
    now: () => clock,
    wait: (deadline) => {
        if (deadline > clock) clock = deadline;
    },
    // The next line once the program has said it waits; nothing until then.
    input: (pointer, capacity) => {
        if (pending === '') return 0;
        const bytes = new TextEncoder().encode(pending);
        if (bytes.length > capacity) throw new Error('an input line longer than the buffer');
        new Uint8Array(memory.buffer, pointer, bytes.length).set(bytes);
        pending = '';
        return bytes.length;
    },
    state: (state) => {
        if (state === waiting && pending === '' && lines.length > 0) pending = `${lines.shift()}\n`;
    },
    present: () => {},
    shot: () => {},
    bell: () => {},
    pointer: () => {},
    resumable: () => {},
    legend: () => {},
    clip: () => {},
};
// The files' modes, as the page's WASI keeps them, from the host's.
const nameAt = (pointer, length) =>
    `${folder}/${new TextDecoder().decode(new Uint8Array(memory.buffer, pointer, length))}`;
const files = {
    mode: (pointer, length, follow) => {
        try {
            return (follow ? statSync : lstatSync)(nameAt(pointer, length)).mode & 0o7777;
        } catch {
            return -1;
        }
    },
    chmod: (pointer, length, mode) => {
        try {
            chmodSync(nameAt(pointer, length), mode);
            return 0;
        } catch {
            return 29;
        }
    },
};
const module = await WebAssembly.compile(await readFile(wasmPath));
const instance = await WebAssembly.instantiate(module, {
    ...wasi.getImportObject(),
    vilo_page: page,
    vilo_files: files,
});
memory = instance.exports.memory;
process.exitCode = wasi.start(instance);
