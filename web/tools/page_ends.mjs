#!/usr/bin/env node
// The page's start and ends in headless chromium (puppeteer-core), each check a table of cases:
// the loading line while the modules download, and the status line of a run that cannot start
// (a module missing, a module refused, no WebAssembly).
// URL is a folder that holds the site three times: whole/ (the site), missing/ (without
// vilo.wasm and vilo-async.wasm) and refused/ (the two modules not WebAssembly); page_ends.sh
// makes it.
// Prints each failure (what was wanted, what came) and exits 1 if there was any.
//   page_ends.mjs URL [--only NAME] [--build worker|single]
import process from 'node:process';
import { checkOptions, fail, runChecks } from './checks.mjs';
import { launchChromium } from './chromium.mjs';

const { base, only, build } = checkOptions(process.argv.slice(2));
const timeout = 30000;

const browser = await launchChromium();

// A page of `folder` at `address` in a context of its own; each text the status line shows is
// kept in window.statusTexts. `before` runs in the page before its scripts.
async function openPage(check, folder, address, before = null) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setBypassServiceWorker(true);
    await page.setViewport({ width: 1280, height: 900 });
    page.on('pageerror', (e) => fail(check, `page error: ${e}`));
    await page.evaluateOnNewDocument(() => {
        window.statusTexts = [];
        // Each text set is a text node added: the records keep them all, however many came
        // between two calls.
        new MutationObserver((records) => {
            for (const record of records) {
                if (record.target.id !== 'status') continue;
                if (record.addedNodes.length === 0 && record.removedNodes.length > 0) window.statusTexts.push('');
                for (const node of record.addedNodes) window.statusTexts.push(node.data ?? '');
            }
        }).observe(document, { subtree: true, childList: true });
    });
    if (before !== null) await page.evaluateOnNewDocument(before);
    await page.goto(`${base}${folder}/${address}`);
    return page;
}
const stateIs = (page, states) => page.waitForFunction(
    (s) => s.includes(document.documentElement.dataset.viloState), { timeout, polling: 20 }, states);
const statusLine = (page) => page.$eval('#status', (s) => s.textContent);
const moduleOf = (running) => (running === 'single' ? 'vilo-async.wasm' : 'vilo.wasm');

const checks = {
    // While the module downloads the status line gives its progress, and then starting; once
    // the program runs the line is empty again, or holds what it held before (the address's
    // problems).
    async loading() {
        const cases = [
            ['?editor', ''],
            ['?play=NOSUCH.HAI', 'NOSUCH.HAI is not on drive A:.'],
        ];
        for (const [address, after] of cases) {
            const page = await openPage('loading', 'whole', address);
            await stateIs(page, ['waiting', 'ended']);
            const texts = await page.evaluate(() => window.statusTexts);
            const progress = texts.filter((t) => /Loading vilo: \d+ % of \d+\.\d MB$/.test(t));
            if (progress.length === 0) fail('loading', `${address}: no progress among ${JSON.stringify(texts)}`);
            if (!texts.some((t) => t.endsWith('Loading vilo: starting…'))) fail('loading', `${address}: no starting among ${JSON.stringify(texts)}`);
            if (!progress.every((t) => t.startsWith(after))) fail('loading', `${address}: the progress ${JSON.stringify(progress)} does not follow ${JSON.stringify(after)}`);
            const last = await statusLine(page);
            if (last !== after) fail('loading', `${address}: the status line is ${JSON.stringify(last)} once the program runs, not ${JSON.stringify(after)}`);
            await page.browserContext().close();
        }
    },

    // A run that cannot start says so and why in the status line, never that the program has
    // ended; the page is ended with status -1.
    async failure() {
        const cases = [
            ['missing', null, (m) => `vilo could not start: ${m} could not be downloaded (HTTP 404)`],
            ['refused', null, (m) => `vilo could not start: ${m} is not a module this browser runs (`],
            ['whole', () => { delete window.WebAssembly; },
                () => 'vilo could not start: this browser does not run WebAssembly'],
        ];
        for (const [folder, before, wanted] of cases) {
            const page = await openPage('failure', folder, '?editor', before);
            await stateIs(page, ['ended']);
            const { running, status, failure } = await page.evaluate(() => ({
                running: window.vilo.build, status: window.vilo.status, failure: window.vilo.failure,
            }));
            if (build !== null && running !== build) fail('failure', `the page runs the ${running} build, not ${build}`);
            const line = await statusLine(page);
            const want = wanted(moduleOf(running));
            if (!line.startsWith(want)) fail('failure', `${folder}: the status line is ${JSON.stringify(line)}, not ${JSON.stringify(want)}…`);
            if (line.includes('\n')) fail('failure', `${folder}: the status line has more than one line: ${JSON.stringify(line)}`);
            if (status !== -1) fail('failure', `${folder}: vilo.status is ${status}, not -1`);
            if (!line.endsWith(failure)) fail('failure', `${folder}: vilo.failure ${JSON.stringify(failure)} is not the status line's reason`);
            await page.browserContext().close();
        }
    },
};

await runChecks(browser, checks, only);
