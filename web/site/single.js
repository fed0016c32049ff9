// The single-thread build, for a page that is not cross-origin isolated (no SharedArrayBuffer, so
// no worker that can sleep): vilo-async.wasm, whose wait for the page unwinds its stack
// (binaryen's asyncify) so that this thread can take input and draw; the sleep is over when its
// time has come or input has arrived, and the run is resumed where it waited. Short sleeps yield
// through a MessageChannel, which the browser does not clamp as it does nested timeouts.
import { compileModule, fetchFiles, makeImports, reportFailure, runToEnd } from './machine.js';

const unwinding = 1;
const rewinding = 2;
// Timeouts are late by some milliseconds: the last of a sleep is spent yielding.
const timerSlackMs = 6;
// A run that is behind its clock (a slow device) waits for times that have passed and so would
// never sleep: it still yields once a frame, so that the page draws and takes input.
const yieldEveryMs = 16;

const channel = new MessageChannel();
const yielded = [];
channel.port1.onmessage = () => yielded.shift()?.();
const yieldOnce = () => new Promise((resolve) => {
    yielded.push(resolve);
    channel.port2.postMessage(0);
});

// Sleeps until `deadline` or until the page writes input into the ring.
async function sleepUntil(deadline, ring) {
    let woken = false;
    let wake = () => {};
    ring.onWrite = () => {
        woken = true;
        wake();
    };
    try {
        for (let first = true; ; first = false) {
            if (woken || ring.pending()) return;
            const left = deadline - performance.now();
            if (left <= 0) {
                if (first) await yieldOnce();
                return;
            }
            if (left > timerSlackMs) {
                await new Promise((resolve) => {
                    const timer = setTimeout(resolve, left - timerSlackMs);
                    wake = () => {
                        clearTimeout(timer);
                        resolve();
                    };
                });
            } else {
                await yieldOnce();
            }
        }
    } finally {
        ring.onWrite = null;
    }
}

export async function runSingle({ args, ring, report, drive }) {
    try {
        const base = new URL('./', import.meta.url);
        const [module, folders] = await Promise.all([
            compileModule(new URL('vilo-async.wasm', base), report),
            fetchFiles(base),
        ]);
        let exports = null;
        let buffer = 0;
        let bufferSize = 0;
        let wakeAt = null;
        let yieldedAt = performance.now();
        const sleep = (ms) => {
            if (exports.asyncify_get_state() === rewinding) {
                exports.asyncify_stop_rewind();
                return;
            }
            if (ring.pending()) return;
            if (ms <= 0 && performance.now() - yieldedAt < yieldEveryMs) return;
            const view = new Int32Array(exports.memory.buffer, buffer, 2);
            view[0] = buffer + 8;
            view[1] = buffer + bufferSize;
            wakeAt = performance.now() + ms;
            exports.asyncify_start_unwind(buffer);
        };
        const resumable = (at, size) => {
            buffer = at;
            bufferSize = size;
        };
        const run = makeImports({ args, folders, ring, report, sleep, resumable, drive });
        const instance = await WebAssembly.instantiate(module, run.imports);
        exports = instance.exports;
        run.bind(instance);
        report({ type: 'state', state: 'running' });
        for (;;) {
            const status = runToEnd(run.wasi, instance);
            if (exports.asyncify_get_state() !== unwinding) {
                run.finish();
                report({ type: 'exit', status });
                return;
            }
            exports.asyncify_stop_unwind();
            await sleepUntil(wakeAt, ring);
            yieldedAt = performance.now();
            exports.asyncify_start_rewind(buffer);
        }
    } catch (e) {
        reportFailure(report, e);
    }
}
