#!/usr/bin/env node
// The editor sessions the page keeps, in headless chromium (puppeteer-core), each check a table
// of cases: a session left by closing its tab is resumed from the start page to the screen it
// had; with no session kept there is no Resume and ?resume says there is nothing; the drive
// lists no session, and more sessions than the page keeps leave the newest. Each case runs in a
// browser context of its own, so that each starts with nothing kept.
// Prints each failure (what was wanted, what came) and exits 1 if there was any.
//   page_resume.mjs URL [--only NAME] [--build worker|single]
import process from 'node:process';
import { checkOptions, editorPage as openEditor, fail, runChecks } from './checks.mjs';
import { launchChromium } from './chromium.mjs';

const { base, only, build } = checkOptions(process.argv.slice(2));
const timeout = 30000;

const browser = await launchChromium();

const stateIs = (page, states) => page.waitForFunction(
    (s) => s.includes(document.documentElement.dataset.viloState), { timeout, polling: 20 }, states);

// A page of the site at `address` in `context`, its page errors failing `check`.
async function openPage(check, context, address) {
    const page = await context.newPage();
    await page.setBypassServiceWorker(true);
    await page.setViewport({ width: 1280, height: 900 });
    page.on('pageerror', (e) => fail(check, `page error: ${e}`));
    await page.goto(`${base}${address}`);
    return page;
}

// Input lines, each once the program waits again after the one before.
async function play(page, lines) {
    for (const line of lines) {
        const before = await page.evaluate(() => window.vilo.waits);
        await page.evaluate((l) => window.vilo.send(l), line);
        await page.waitForFunction((n) => window.vilo.waits > n, { timeout, polling: 10 }, before);
    }
}

// The start page's choices shown, by their actions.
const startChoices = (page) => page.$$eval('#start-choices button',
    (buttons) => buttons.filter((b) => b.offsetParent !== null).map((b) => b.dataset.action));

// The sessions kept in the site's store, planted as a page of the site would keep them
// ([name, text]). The store is there once a page of the site has opened it.
const plant = (page, sessions) => page.evaluate((list) => new Promise((resolve, reject) => {
    const opening = indexedDB.open('vilo-sessions');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
        const transaction = opening.result.transaction('sessions', 'readwrite');
        for (const [name, text] of list)
            transaction.objectStore('sessions').put({ name, data: new TextEncoder().encode(text) });
        transaction.oncomplete = () => {
            opening.result.close();
            resolve();
        };
        transaction.onerror = () => reject(transaction.error);
    };
}), sessions);

// Lines that load the sample face and plant two hairs on it.
const twoHairs = ['key F7', 'text HEAD', 'key RETURN',
    'move 200 200', 'press left', 'release left', 'move 260 150', 'move 300 120', 'press left', 'release left',
    'move 420 180', 'press left', 'release left', 'move 440 120', 'press left', 'release left'];

const checks = {
    // A session whose tab was closed without saving: the start page offers to resume it, and
    // its Resume leads to ?resume, whose run shows, once it waits, the screen the closed tab
    // showed last, pixel for pixel. Each case: how the tab goes, and the lines played in it.
    async resume() {
        const cases = [
            ['the tab closed after two hairs', 'close', twoHairs],
            ['the page left for another after two hairs', 'navigate', twoHairs],
        ];
        for (const [what, leave, lines] of cases) {
            const context = await browser.createBrowserContext();
            const editor = await openEditor({ browser, base, build, check: 'resume', context, timeout });
            const fresh = await editor.evaluate(() => window.vilo.screenshot());
            await play(editor, lines);
            const last = await editor.evaluate(() => window.vilo.screenshot());
            if (last === fresh) fail('resume', `${what}: the lines changed nothing on the screen`);
            // Every session the run reported is in the store once the store answers.
            const kept = await editor.evaluate(() => window.vilo.sessions.list());
            if (kept.length !== 1) fail('resume', `${what}: the page keeps ${JSON.stringify(kept)}, not one session`);
            if (leave === 'close') await editor.close();
            else await editor.goto('about:blank');
            const start = await openPage('resume', context, '');
            await stateIs(start, ['start']);
            const choices = await startChoices(start);
            if (choices.join() !== 'demo,editor,resume') fail('resume', `${what}: the start page offers ${choices}`);
            if (choices.includes('resume')) {
                await Promise.all([start.waitForNavigation({ timeout }), start.click('[data-action=resume]')]);
                if (start.url() !== `${base}?resume`) fail('resume', `${what}: Resume leads to ${start.url()}`);
                await stateIs(start, ['waiting', 'ended']);
                const resumed = await start.evaluate(() => window.vilo.screenshot());
                const state = await start.evaluate(() => document.documentElement.dataset.viloState);
                if (state !== 'waiting') fail('resume', `${what}: the resumed run is ${state}`);
                if (resumed !== last) fail('resume', `${what}: the resumed screen is not the one the tab showed last${resumed === fresh ? ' (it is the editor\'s first)' : ''}`);
            }
            await context.close();
        }
    },

    // With no session kept the start page offers no Resume, and ?resume runs, ends with
    // status 2 and says in the status line that there is nothing to resume, in words of the
    // page (no path of its file system), with the end's controls: not a blank screen.
    async nothing() {
        const context = await browser.createBrowserContext();
        const start = await openPage('nothing', context, '');
        await stateIs(start, ['start']);
        const choices = await startChoices(start);
        if (choices.join() !== 'demo,editor') fail('nothing', `the start page offers ${choices}`);
        const page = await openPage('nothing', context, '?resume');
        await stateIs(page, ['ended']);
        const { status, line, ends } = await page.evaluate(() => ({
            status: window.vilo.status, line: document.getElementById('status').textContent,
            ends: [...document.querySelectorAll('#ends button')].filter((b) => b.offsetParent !== null)
                .map((b) => b.dataset.action),
        }));
        if (status !== 2) fail('nothing', `?resume ended with status ${status}, not 2`);
        const wanted = 'vilo: nothing to resume: no session kept in this browser';
        if (line !== wanted) fail('nothing', `the status line says ${JSON.stringify(line)}, not ${JSON.stringify(wanted)}`);
        if (ends.join() !== 'again,editor,start') fail('nothing', `the end's controls are ${ends}`);
        await context.close();
    },

    // Sessions kept are not the user's files: the drive lists none of them. More sessions than
    // the page keeps leave the newest five once an editor's run has started its own. Each case:
    // the sessions planted before the editor opens, and those kept after (the run's own is the
    // newest, and last).
    async kept() {
        const name = (n) => `20200101-000000-00${n}.tape`;
        const session = (n) => [name(n), `# a session\nkey F${n}\n`];
        const cases = [
            ['one planted', [session(1)], [name(1)]],
            ['seven planted', [1, 2, 3, 4, 5, 6, 7].map(session), [4, 5, 6, 7].map(name)],
        ];
        for (const [what, planted, left] of cases) {
            const context = await browser.createBrowserContext();
            const start = await openPage('kept', context, '');
            await stateIs(start, ['start']);
            await plant(start, planted);
            const editor = await openEditor({ browser, base, build, check: 'kept', context, timeout });
            await play(editor, ['move 200 200', 'press left', 'release left']);
            const names = (await editor.evaluate(() => window.vilo.sessions.list())).map((s) => s.name);
            if (names.length !== left.length + 1 || names.slice(0, -1).join() !== left.join())
                fail('kept', `${what}: the sessions kept are ${names}, not ${left} and the run's own`);
            const listed = await editor.evaluate(async () => ({
                drive: (await window.vilo.drive.list()).map((f) => f.name),
                panel: [...document.querySelectorAll('#drive-files li')].map((li) => li.dataset.name),
            }));
            const shown = [...listed.drive, ...listed.panel].filter((n) => names.includes(n) || /\.tape$/i.test(n));
            if (shown.length > 0) fail('kept', `${what}: the drive lists ${shown}`);
            await context.close();
        }
    },
};

await runChecks(browser, checks, only);
