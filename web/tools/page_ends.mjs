#!/usr/bin/env node
// The page's start and ends in headless chromium (puppeteer-core), each check a table of cases:
// the start page and where its choices lead, a shared scene's way to the editor; the loading
// line while the modules download, and the status line of a run that cannot start
// (a module missing, a module refused, no WebAssembly); keys typed while it loads; the beep's
// mute; addresses said in plain words; what each kind of end offers.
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

// The addresses each page asked for, from its first request on.
const requestsOf = new WeakMap();

// A page of `folder` at `address` in a context of its own; each text the status line shows is
// kept in window.statusTexts, each the legend shows in window.legendTexts. `before` runs in the
// page before its scripts.
async function openPage(check, folder, address, before = null) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setBypassServiceWorker(true);
    await page.setViewport({ width: 1280, height: 900 });
    page.on('pageerror', (e) => fail(check, `page error: ${e}`));
    const requests = [];
    requestsOf.set(page, requests);
    page.on('request', (request) => requests.push(request.url()));
    await page.evaluateOnNewDocument(() => {
        window.statusTexts = [];
        window.legendTexts = [];
        // Each text set is a text node added: the records keep them all, however many came
        // between two calls.
        new MutationObserver((records) => {
            for (const record of records) {
                // The legend's lines are new nodes each time it changes.
                if (record.target.id === 'legend' && record.addedNodes.length > 0)
                    window.legendTexts.push([...record.addedNodes].map((n) => n.textContent).join(''));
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

// Until the run has ended: each time the program waits, `key` (RETURN: a prompt's any key,
// and the quit question's yes), at most `most` times.
async function toTheEnd(page, most = 40) {
    for (let i = 0; i < most; ++i) {
        await stateIs(page, ['waiting', 'ended']);
        if (await page.evaluate(() => document.documentElement.dataset.viloState) === 'ended') return;
        const before = await page.evaluate(() => window.vilo.waits);
        await page.evaluate(() => window.vilo.send('key RETURN'));
        await page.waitForFunction((n) => window.vilo.waits > n ||
            document.documentElement.dataset.viloState === 'ended', { timeout, polling: 20 }, before);
    }
    throw new Error(`the run has not ended after ${most} keys`);
}
const toBase64Url = (text) => Buffer.from(text).toString('base64url');
// The end's controls shown, in order.
const endControls = (page) => page.$$eval('#ends button',
    (buttons) => buttons.filter((b) => b.offsetParent !== null).map((b) => b.dataset.action));
const legendText = (page) => page.$eval('#legend', (l) => l.textContent);

const checks = {
    // The start page (an address that chooses no run) says what vilo is, offers the demo and the
    // editor, shows no screen and downloads no module; each choice leads to its run with the
    // query's options: the demo plays its scripts, the editor waits with its menu. A shared
    // scene's page says what it plays and leads to the editor too. Each case: the address, the
    // control pressed, the address it leads to, and what the run there must show.
    async start() {
        const scene = toBase64Url('F,A:HEAD\r\nK,406,162, 79,348\r\n');
        const demoPlayed = (texts) => ['demo1.hai', 'demo4.hai'].every(
            (name) => texts.some((t) => t.includes(`Playing ${name}…`)));
        const editorWaits = (texts) => texts.at(-1)?.includes('F1 Grow') && !demoPlayed(texts);
        const cases = [
            ['the start: the editor', '', '[data-action=editor]', '?editor', editorWaits],
            ['the start with options: the demo', '?pace=off&seed=3', '[data-action=demo]',
                '?pace=off&seed=3&demo', demoPlayed],
            ['the start with an empty fragment: the editor', '?seed=3#', '[data-action=editor]', '?seed=3&editor',
                editorWaits],
            ['a shared scene: the editor', `?pace=off#scene=${scene}`, '#shared [data-action=editor]',
                '?pace=off&editor', editorWaits],
        ];
        const shown = (page, selector) => page.$$eval(selector,
            (nodes) => nodes.filter((n) => n.offsetParent !== null).map((n) => n.textContent));
        for (const [what, address, control, leads, runShows] of cases) {
            const page = await openPage('start', 'whole', address);
            if (address.includes('#scene=')) {
                await stateIs(page, ['running', 'waiting', 'ended']);
                const line = await shown(page, '#shared');
                if (line.length !== 1 || !line[0].startsWith('This plays a scene someone shared.'))
                    fail('start', `${what}: the shared scene's line is ${JSON.stringify(line)}`);
            } else {
                await stateIs(page, ['start']);
                await page.waitForNetworkIdle({ idleTime: 300, timeout });
                const title = await page.title();
                const heading = await shown(page, 'h1');
                const wanted = 'vilo: grow wavy hair on a PC-9801 picture';
                if (title !== wanted || heading.join() !== wanted) fail('start', `${what}: the title is ${JSON.stringify(title)}, the heading ${JSON.stringify(heading)}`);
                const choices = await page.$$eval('#start button', (buttons) => buttons
                    .filter((b) => b.offsetParent !== null).map((b) => `${b.dataset.action}:${b.textContent}`));
                if (choices.join() !== 'demo:Watch the demo,editor:Make your own') fail('start', `${what}: the choices are ${JSON.stringify(choices)}`);
                const tip = await shown(page, '#start .tip');
                if (!/F7.*A:HEAD.*sample face/.test(tip.join())) fail('start', `${what}: the tip is ${JSON.stringify(tip)}`);
                const screens = await shown(page, '#screen, #keybar, #legend');
                if (screens.length > 0) fail('start', `${what}: the start page shows the screen or its controls`);
                const modules = requestsOf.get(page).filter((url) => /\.wasm($|\?)/.test(url));
                if (modules.length > 0) fail('start', `${what}: the start page downloads ${modules.join(' ')}`);
                const workers = await page.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length);
                if (workers !== 0) fail('start', `${what}: the start page registers a service worker`);
            }
            await Promise.all([page.waitForNavigation({ timeout }), page.click(control)]);
            const wantedUrl = `${base}whole/${leads}`;
            if (page.url() !== wantedUrl) fail('start', `${what}: ${control} leads to ${page.url()}, not ${wantedUrl}`);
            await stateIs(page, ['waiting', 'ended']);
            const { state, texts } = await page.evaluate(() => ({
                state: document.documentElement.dataset.viloState, texts: window.legendTexts }));
            if (state !== 'waiting' || !runShows(texts)) fail('start', `${what}: the run is ${state}, its legend ${JSON.stringify(texts.slice(-3))}`);
            await page.browserContext().close();
        }
    },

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

    // ESC pressed again and again while the page loads (the editor would ask whether to quit)
    // does not reach the program: once it shows its first screen it waits in the editor, the
    // legend its own. Some of the presses come while the program already runs.
    async early() {
        const page = await openPage('early', 'whole', '?editor&seed=1', () => {
            window.earlyKeys = { all: 0, running: 0 };
            const press = setInterval(() => {
                const v = window.vilo;
                const state = document.documentElement.dataset.viloState;
                if (v && (v.firstLit() !== null || state !== 'starting' && state !== 'running')) {
                    clearInterval(press);
                    return;
                }
                window.earlyKeys.all += 1;
                if (state === 'running') window.earlyKeys.running += 1;
                document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', bubbles: true, cancelable: true }));
            }, 2);
        });
        await stateIs(page, ['waiting', 'ended']);
        const { keys, waits, state } = await page.evaluate(() => ({ keys: window.earlyKeys,
            waits: window.vilo.waits, state: document.documentElement.dataset.viloState }));
        if (keys.running === 0) fail('early', `no ESC came while the program ran (${JSON.stringify(keys)})`);
        const legend = await legendText(page);
        if (state !== 'waiting' || waits !== 1 || legend.startsWith('Quit?')) fail('early', `after ${JSON.stringify(keys)} ESC the page is ${state} after ${waits} waits, the legend ${JSON.stringify(legend)}`);
        await page.browserContext().close();
    },

    // The mute keeps the beep quiet (HELP beeps in the editor), and the page remembers it at
    // its next load; pressed again, the beep sounds again. Each step: what it does, then HELP's
    // beeps sounded and kept quiet, and whether the mute shows pressed.
    async mute() {
        const context = await browser.createBrowserContext();
        let page = null;
        const steps = [
            ['the first visit', null, 1, 0, 'false'],
            ['muted', 'click', 1, 1, 'true'],
            ['the next visit', 'reload', 0, 1, 'true'],
            ['unmuted', 'click', 1, 1, 'false'],
        ];
        for (const [what, act, sounded, silenced, pressed] of steps) {
            if (page === null || act === 'reload') {
                await page?.close();
                page = await context.newPage();
                await page.setBypassServiceWorker(true);
                page.on('pageerror', (e) => fail('mute', `page error: ${e}`));
                await page.goto(`${base}whole/?editor&seed=1`);
                await stateIs(page, ['waiting']);
            }
            if (act === 'click') await page.click('[data-action=mute]');
            await page.focus('#screen');
            const before = await page.evaluate(() => window.vilo.beeps() + window.vilo.silenced());
            await page.keyboard.press('End');
            await page.waitForFunction((n) => window.vilo.beeps() + window.vilo.silenced() > n,
                { timeout: 3000, polling: 20 }, before).catch(() => {});
            const got = await page.evaluate(() => [window.vilo.beeps(), window.vilo.silenced(),
                document.querySelector('[data-action=mute]').getAttribute('aria-pressed')]);
            if (got.join() !== [sounded, silenced, pressed].join()) fail('mute', `${what}: sounded, kept quiet, pressed are ${got}, not ${[sounded, silenced, pressed]}`);
        }
        await context.close();
    },

    // Addresses that are forgiving and clear: a scene in standard base64 plays; a tape's shot
    // outside the drive, ?play= with no name and a name of control bytes are said in plain
    // words. Each case: the address, the status line wanted (a start of it), what it must not
    // show; a scene is played to its end, the rest until the program waits (or ends).
    async addresses() {
        const scene = Buffer.from('; ~~~??? >>\r\nF,A:HEAD\r\nK,406,162, 79,348\r\n').toString('base64');
        const tape = toBase64Url('shot ../../x.png\n');
        const cases = [
            ['a scene in standard base64', `?pace=off#scene=${scene}`, '', /not base64/],
            ["a tape's shot outside the drive", `?editor#tape=${tape}`,
                "vilo: the address's tape:1: cannot write ../../x.png: not allowed outside the page's drive",
                /Capabilities|\/page\//],
            ['?play= with no name', '?play=', '?play= names no scene', /^ is not/],
            ['a name of control bytes', '?play=%01%1B%7F.HAI', '␁␛␡.HAI is not on drive A:.',
                { test: (t) => [...t].some((c) => c < ' ' || c === '\x7F') }],
        ];
        for (const [what, address, wanted, never] of cases) {
            const page = await openPage('addresses', 'whole', address);
            const seen = [];
            const watch = setInterval(async () => {
                const text = await legendText(page).catch(() => null);
                if (text !== null) seen.push(text);
            }, 20);
            if (address.includes('#scene=')) await toTheEnd(page);
            else await stateIs(page, ['waiting', 'ended']);
            clearInterval(watch);
            const texts = [...await page.evaluate(() => window.statusTexts), ...seen];
            const line = await statusLine(page);
            if (!line.startsWith(wanted)) fail('addresses', `${what}: the status line is ${JSON.stringify(line)}, not ${JSON.stringify(wanted)}…`);
            const shown = texts.find((t) => never.test(t));
            if (shown !== undefined) fail('addresses', `${what}: the page showed ${JSON.stringify(shown)}`);
            if (what.includes('scene') && !seen.some((t) => t.includes('Playing SHARED.HAI…')))
                fail('addresses', `${what}: the scene did not play (${JSON.stringify(seen.at(-1))})`);
            await page.browserContext().close();
        }
    },

    // Each kind of end offers again, the editor and the start, and the legend says the run has
    // ended; each control leads where it says: again to the same address, the editor to ?editor
    // with the query's options, the start to the page with the options only. No legend line
    // and no status line shows a path of the page's file system.
    async ends() {
        const scene = toBase64Url('F,A:HEAD\r\nK,406,162, 79,348\r\n');
        const cases = [
            ['the demo', '?demo&pace=off&seed=3', null, '?pace=off&seed=3'],
            ['a shared scene', `?pace=off#scene=${scene}`, null, '?pace=off'],
            ['ESC in the editor', '?editor&seed=2', ['key ESC'], '?seed=2'],
            ['a refused command line', '?demo&seed=many', null, '?seed=many'],
        ];
        for (const [what, address, first, options] of cases) {
            for (const action of ['again', 'editor', 'start']) {
                const page = await openPage('ends', 'whole', address);
                const seen = [];
                page.on('console', () => {});
                const watch = setInterval(async () => {
                    const text = await legendText(page).catch(() => null);
                    if (text !== null) seen.push(text);
                }, 20);
                if (first !== null) {
                    await stateIs(page, ['waiting']);
                    for (const line of first) await page.evaluate((l) => window.vilo.send(l), line);
                }
                await toTheEnd(page);
                clearInterval(watch);
                const controls = await endControls(page);
                if (controls.join() !== 'again,editor,start') fail('ends', `${what}: the controls are ${controls}`);
                const legend = await legendText(page);
                if (!legend.startsWith('The run has ended.')) fail('ends', `${what}: the legend says ${JSON.stringify(legend)}`);
                const texts = [...seen, ...await page.evaluate(() => window.statusTexts)];
                const paths = texts.filter((t) => /(^|\s)\/(demo|page|A)\//.test(t));
                if (paths.length > 0) fail('ends', `${what}: a path is shown: ${JSON.stringify(paths[0])}`);
                const wanted = {
                    again: `${base}whole/${address}`,
                    editor: `${base}whole/${options}${options ? '&' : '?'}editor`,
                    start: `${base}whole/${options}`,
                }[action].replace(/\?$/, '');
                await Promise.all([page.waitForNavigation({ timeout }),
                    page.click(`#ends [data-action=${action}]`)]);
                if (page.url() !== wanted) fail('ends', `${what}: ${action} leads to ${page.url()}, not ${wanted}`);
                await stateIs(page, ['start', 'running', 'waiting', 'ended']);
                const hidden = await page.$eval('#ends', (n) => n.hidden);
                const state = await page.evaluate(() => document.documentElement.dataset.viloState);
                if ((state === 'start') !== (action === 'start')) fail('ends', `${what}: ${action} leads to a page in the state ${state}`);
                if (state !== 'ended' && !hidden) fail('ends', `${what}: ${action}: the controls show while the new run goes on`);
                await page.browserContext().close();
            }
        }
    },
};

await runChecks(browser, checks, only);
