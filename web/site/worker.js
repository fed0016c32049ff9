// The worker build: the program runs here, in real time, and sleeps with Atomics.wait on the
// input ring the page notifies (so a wait ends at once when a key or the mouse comes).
import { InputRing } from './input_ring.js';
import { compileModule, fetchFiles, makeImports, reportFailure, runToEnd } from './machine.js';

self.onmessage = async ({ data }) => {
    if (data.type !== 'start') return;
    const report = (message, transfer) => self.postMessage(message, transfer ?? []);
    try {
        const ring = new InputRing(data.ring);
        const base = new URL('./', self.location.href);
        const [module, folders] = await Promise.all([
            compileModule(new URL('vilo.wasm', base), report),
            fetchFiles(base),
        ]);
        const run = makeImports({
            args: data.args, folders, ring, report, sleep: (ms) => ring.sleep(ms), drive: data.drive,
        });
        const instance = await WebAssembly.instantiate(module, run.imports);
        run.bind(instance);
        report({ type: 'state', state: 'running' });
        const status = runToEnd(run.wasi, instance);
        run.finish();
        report({ type: 'exit', status });
    } catch (e) {
        reportFailure(report, e);
    }
};
