#!/usr/bin/env node
// Runs vilo.wasm under node's WASI as a command: `run_wasi.mjs VILO_WASM ARGS...` behaves as
// `vilo ARGS...` would, with its environment (the locale among it), the host's whole file system
// reachable under the same names, the current folder as its own, the standard descriptors passed
// through and the exit status passed on.
import { readFile } from 'node:fs/promises';
import process from 'node:process';
import { WASI } from 'node:wasi';

const [wasmPath, ...args] = process.argv.slice(2);
if (!wasmPath) {
    process.stderr.write('usage: run_wasi.mjs VILO_WASM [ARGS...]\n');
    process.exit(2);
}
const wasi = new WASI({
    version: 'preview1',
    args: ['vilo', ...args],
    env: { ...process.env, PWD: process.cwd() },
    preopens: { '/': '/' },
    returnOnExit: true,
});
// The page's imports: there is no page here, so vilo without --headless ends with status 2 as
// without a display; the others are never called.
const page = new Proxy({ attached: () => 0 }, {
    get: (target, name) => target[name] ?? (() => {
        throw new Error(`vilo_page.${String(name)} called outside the page`);
    }),
});
const module = await WebAssembly.compile(await readFile(wasmPath));
const instance = await WebAssembly.instantiate(module, {
    ...wasi.getImportObject(),
    vilo_page: page,
});
process.exitCode = wasi.start(instance);
