#!/usr/bin/env node
// Times a headless playback in a Web Worker of Debian's chromium, headless, as the page's worker
// build runs the program: vilo.wasm from the site at URL, under the page's WASI (machine.js), with
// the samples as drive A: and SCRIPT as /page/SCENE.HAI, run `--headless --seed 1` RUNS times.
// Prints JSON: compileMs (the module compiled, once), runsMs (each run from its instance made to
// its exit; the samples are fetched anew before each), status (the last run's exit status) and
// stderr.
//   worker_playback.mjs URL SCRIPT [RUNS]
import { readFile } from 'node:fs/promises';
import process from 'node:process';
import { launchChromium } from './chromium.mjs';

const [url, scriptPath, runsText] = process.argv.slice(2);
if (!url || !scriptPath) {
    process.stderr.write('usage: worker_playback.mjs URL SCRIPT [RUNS]\n');
    process.exit(2);
}
const runs = Number(runsText ?? 3);
const site = new URL('./', url).href;
const scene = [...await readFile(scriptPath)];

// The worker: the page's own modules, imported from the site.
const workerSource = `
import { fetchFiles, makeImports, runToEnd } from '${site}machine.js';
self.onmessage = async ({ data }) => {
    const base = new URL('${site}');
    const t0 = performance.now();
    const module = await WebAssembly.compileStreaming(fetch(new URL('vilo.wasm', base)));
    const compileMs = performance.now() - t0;
    const runsMs = [];
    let status = null;
    let stderr = '';
    for (let i = 0; i < data.runs; ++i) {
        const folders = await fetchFiles(base);
        const run = makeImports({
            args: ['--headless', '--seed', '1', '--drive', 'A=/A', '/page/SCENE.HAI'],
            folders, ring: null, sleep: () => {}, resumable: null,
            report: (m) => { if (m.type === 'stderr') stderr += m.text; },
            drive: { pageFiles: [{ name: 'SCENE.HAI', data: new Uint8Array(data.scene) }] },
        });
        const instance = await WebAssembly.instantiate(module, run.imports);
        run.bind(instance);
        const start = performance.now();
        status = runToEnd(run.wasi, instance);
        runsMs.push(performance.now() - start);
    }
    self.postMessage({ compileMs, runsMs, status, stderr });
};`;

const browser = await launchChromium();
let exitStatus = 0;
try {
    const page = await browser.newPage();
    // A document of the site's origin, so that the worker may import the site's modules.
    await page.goto(new URL('site.json', site).href);
    const measured = await page.evaluate((source, bytes, count) => new Promise((resolve, reject) => {
        const blob = new Blob([source], { type: 'text/javascript' });
        const worker = new Worker(URL.createObjectURL(blob), { type: 'module' });
        worker.onmessage = ({ data }) => resolve(data);
        worker.onerror = (e) => reject(new Error(e.message));
        worker.postMessage({ scene: bytes, runs: count });
    }), workerSource, scene, runs);
    process.stdout.write(JSON.stringify(measured) + '\n');
} catch (e) {
    process.stderr.write(`worker_playback: ${e}\n`);
    exitStatus = 1;
} finally {
    await browser.close();
}
process.exit(exitStatus);
