#!/usr/bin/env node
// Runs vilo.wasm under node's WASI as a command: `run_wasi.mjs VILO_WASM ARGS...` behaves as
// `vilo ARGS...` would, with its environment (the locale among it), the host's whole file system
// reachable under the same names, the current folder as its own, the standard descriptors passed
// through and the exit status passed on.
import { chmodSync, lstatSync, statSync } from 'node:fs';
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
// The host's file modes, which WASI has not (src/wasi/wasi_compat.cpp): the guest's names are the
// host's, as the whole file system is preopened at /.
let memory = null;
const nameAt = (pointer, length) => new TextDecoder().decode(new Uint8Array(memory.buffer, pointer, length));
// WASI's errno values of the failures chmod can have; others are EIO's.
const wasiErrno = { EACCES: 2, ENOENT: 44, ENOTDIR: 54, EPERM: 63, EROFS: 69, ELOOP: 32 };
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
        } catch (e) {
            return wasiErrno[e.code] ?? 29;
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
