#!/usr/bin/env node
// The page's drive A: under faults in headless chromium (puppeteer-core), each check a table of
// cases: the browser's storage for the site full (its quota set through the DevTools protocol)
// when a file is opened and when F8 saves; names the drive holds and names it refuses; files as
// large as a run takes, and larger; images imported under a name a picture has already; F8 to
// each drive; two pages of the site that change the same file. Each case runs in a browser context of its own, so
// that each starts with an empty drive.
// Prints each failure (what was wanted, what came) and exits 1 if there was any.
//   page_faults.mjs URL [--only NAME] [--build worker|single]
import process from 'node:process';
import { checkOptions, editorPage as openEditor, fail, runChecks } from './checks.mjs';
import { launchChromium } from './chromium.mjs';

const { base, only, build } = checkOptions(process.argv.slice(2));
const timeout = 30000;

const browser = await launchChromium();

// A page of the editor in a browser context of its own (or `context`), waiting for input.
const editorPage = (check, context = null, before = null) => openEditor({ browser, base, build, check,
    context, viewport: { width: 1280, height: 900 }, timeout, before });

// The site's storage full from the page's load on: its quota set to a byte (the DevTools
// protocol), so that the browser stores nothing more. Set once the page has written, it would
// not hold at once: the browser lets writes through for some seconds after it last found room.
async function storageFull(page) {
    const cdp = await page.createCDPSession();
    await cdp.send('Storage.overrideQuotaForOrigin', { origin: new URL(base).origin, quotaSize: 1 });
}

// Input lines, each once the program waits again after the one before.
async function play(page, lines) {
    for (const line of lines) {
        const before = await page.evaluate(() => window.vilo.waits);
        await page.evaluate((l) => window.vilo.send(l), line);
        await page.waitForFunction((n) => window.vilo.waits > n, { timeout, polling: 10 }, before);
    }
}
// Files as if opened from disk ([name, bytes]), once the drive lists each or the status line
// has changed.
async function open(page, files) {
    await page.evaluate(async (list) => {
        document.getElementById('status').textContent = '';
        await window.vilo.drive.take(list.map(([n, b]) => new File([new Uint8Array(b)], n)));
    }, files.map(([n, b]) => [n, [...b]]));
}
// Files of zeros as if opened from disk ([name, size]), made in the page.
async function openSized(page, files) {
    await page.evaluate(async (list) => {
        document.getElementById('status').textContent = '';
        await window.vilo.drive.take(list.map(([n, size]) => new File([new Uint8Array(size)], n)));
    }, files);
}
// An image of one colour made in the page (`type` image/png or image/jpeg), opened from disk as
// `name`.
async function openImage(page, name, type, colour) {
    await page.evaluate(async (n, t, c) => {
        document.getElementById('status').textContent = '';
        const canvas = new OffscreenCanvas(64, 40);
        const context = canvas.getContext('2d');
        context.fillStyle = c;
        context.fillRect(0, 0, 64, 40);
        const blob = await canvas.convertToBlob({ type: t });
        await window.vilo.drive.take([new File([blob], n, { type: t })]);
    }, name, type, colour);
}
const statusLine = (page) => page.$eval('#status', (s) => s.textContent);
const legendNote = (page) => page.$eval('#legend', (l) => l.querySelector('.note')?.textContent ?? null);
// The drive's list: each file's name, whether it is marked not kept, its download's bytes.
const listed = (page) => page.evaluate(async () => Promise.all(
    [...document.querySelectorAll('#drive-files li')].map(async (li) => ({
        name: li.dataset.name, notKept: li.classList.contains('not-kept'),
        bytes: [...new Uint8Array(await (await fetch(li.querySelector('a').href)).arrayBuffer())],
    }))));
const sample = (page, name) => page.evaluate(async (n) =>
    [...new Uint8Array(await (await fetch(`A/${n}`)).arrayBuffer())], name);
const planes = ['B1', 'R1', 'G1', 'E1', 'ALG'];

// The names the store holds.
const storedNames = (page) => page.evaluate(() => new Promise((resolve, reject) => {
    const r = indexedDB.open('vilo', 1);
    r.onsuccess = () => {
        const all = r.result.transaction('drive-a').objectStore('drive-a').getAllKeys();
        all.onsuccess = () => resolve(all.result);
        all.onerror = () => reject(all.error);
    };
    r.onerror = () => reject(r.error);
}));

const checks = {
    // The storage for the site full: a file opened and a scene saved are said not kept, each
    // stays in the session (listed, downloadable, on the run's drive), and nothing of it is said
    // saved or opened into the store.
    async full() {
        const said = "Not kept: this browser's storage for the site is full — download it";
        const cases = [
            ['F8 saves a scene', ['FULL.HAI'], async (page) => {
                await play(page, ['key F8', 'text FULL.HAI', 'key RETURN']);
            }],
            ['a picture opened', planes.map((p) => `MINE.${p}`), async (page) => {
                await open(page, await Promise.all(planes.map(async (p) => [`MINE.${p}`, await sample(page, `HEAD.${p}`)])));
                // The run has it: F7 loads it as it loads the sample of the same planes (DEL
                // takes the name F7 offers again).
                await play(page, ['key F7', 'text MINE', 'key RETURN']);
                const mine = await page.evaluate(() => window.vilo.screenshot());
                await play(page, ['key F7', ...Array(4).fill('key DEL'), 'text A:HEAD', 'key RETURN']);
                if (mine !== await page.evaluate(() => window.vilo.screenshot()))
                    throw new Error('F7 MINE does not show the picture opened');
            }],
        ];
        for (const [what, names, act] of cases) {
            const page = await editorPage('full', null, storageFull);
            try {
                await act(page);
                await page.waitForFunction((n) => n.every((name) => [...document.querySelectorAll('#drive-files li')]
                    .some((li) => li.dataset.name === name)), { timeout: 5000, polling: 20 }, names)
                    .catch(() => {});
                const files = await listed(page);
                for (const name of names) {
                    const file = files.find((f) => f.name === name);
                    if (!file) fail('full', `${what}: ${name} is not listed in the session`);
                    else if (!file.notKept) fail('full', `${what}: ${name} is listed as kept`);
                    else if (file.bytes.length === 0) fail('full', `${what}: ${name}'s download is empty`);
                }
                const status = await statusLine(page);
                if (!status.includes(said)) fail('full', `${what}: the status line says "${status}"`);
                if (/Opened/.test(status) && !status.includes(said)) fail('full', `${what}: opened said alone`);
                const heading = await page.$eval('#drive-heading', (h) => h.textContent);
                if (!heading.includes('not kept')) fail('full', `${what}: the drive's heading says "${heading}"`);
                const note = await legendNote(page);
                if (!note?.includes(said) || !names.every((n) => note.includes(n)))
                    fail('full', `${what}: the legend's note is ${JSON.stringify(note)}`);
                const stored = await storedNames(page);
                const storedNamed = names.filter((n) => stored.includes(n));
                if (storedNamed.length > 0) fail('full', `${what}: the store has ${storedNamed}, so the quota did not hold`);
            } catch (e) {
                fail('full', `${what}: ${e}`);
            }
            await page.browserContext().close();
        }
    },

    // Each name opened is kept through the program's later waits (listed, stored, on the run's
    // drive), or refused at once with a message that names it; never dropped later.
    async names() {
        const cases = [
            ['._HEAD.ALG', 'refused'], ['.hidden.HAI', 'refused'], ['a:b.HAI', 'refused'],
            ['a\\b.HAI', 'refused'], ['MY SCENE.HAI', 'kept'], ['-odd.hai', 'kept'],
            ['ÉTÉ.HAI', 'kept'], ['x.y.HAI', 'kept'],
        ];
        const page = await editorPage('names');
        const scene = [...new TextEncoder().encode('M,1\r\n')];
        for (const [name, outcome] of cases) {
            await open(page, [[name, scene]]);
            // Two of the program's waits: a dialog opened and closed.
            await play(page, ['key F2', 'key ESC']);
            const status = await statusLine(page);
            const onList = (await listed(page)).some((f) => f.name === name);
            const stored = (await storedNames(page)).includes(name);
            if (outcome === 'kept' && !(onList && stored)) fail('names', `${name}: not kept (listed ${onList}, stored ${stored}; "${status}")`);
            if (outcome === 'refused' && (onList || stored)) fail('names', `${name}: kept (listed ${onList}, stored ${stored})`);
            if (outcome === 'refused' && !(status.includes(name) && /not opened/.test(status)))
                fail('names', `${name}: refused without a word: "${status}"`);
        }
        // The names kept are on the run's drive: F8 saves over one, and the page is told.
        // The page stores and lists the file the program wrote once the program waits again.
        await play(page, ['key F8', 'text MY SCENE.HAI', 'key RETURN']);
        await page.waitForFunction(async (n, before) => {
            const kept = await window.vilo.drive.read(n);
            return kept !== null && kept.length > before;
        }, { timeout: 5000, polling: 20 }, 'MY SCENE.HAI', scene.length)
            .catch(() => fail('names', 'F8 over MY SCENE.HAI did not reach the page'));
        await page.browserContext().close();
    },

    // A file as large as a run takes is opened; one byte more is refused once, with its name and
    // size, and is neither listed, nor stored, nor said opened. The largest is what the mailbox to
    // the run holds: 4 MiB with the record's 8 bytes and the name.
    async large() {
        const most = (name) => (4 << 20) - 8 - new TextEncoder().encode(name).length;
        const cases = [
            ['FITS.HAI', most('FITS.HAI'), 'kept'], ['OVER.HAI', most('OVER.HAI') + 1, 'refused'],
            ['HUGE.B1', 16 << 20, 'refused'],
        ];
        const page = await editorPage('large');
        for (const [name, size, outcome] of cases) {
            await openSized(page, [[name, size]]);
            await play(page, ['key F2', 'key ESC']);
            const status = await statusLine(page);
            const onList = (await listed(page)).some((f) => f.name === name);
            const stored = (await storedNames(page)).includes(name);
            const told = status.split(name).length - 1;
            if (outcome === 'kept' && !(onList && stored && /Opened/.test(status)))
                fail('large', `${name}: not kept (listed ${onList}, stored ${stored}; "${status}")`);
            if (outcome === 'refused' && (onList || stored || /Opened/.test(status) || told !== 1 ||
                !status.includes(String(size))))
                fail('large', `${name}: not refused once (listed ${onList}, stored ${stored}; "${status}")`);
        }
        await page.browserContext().close();
    },

    // An image imported under the name of a picture on the drive that came from another file
    // (another image, plane files opened as they are, a sample) is named apart; the same image
    // again replaces its own picture. The status line says how to load each.
    async imports() {
        const cases = [
            // [file, type, colour, the picture it becomes, the pictures it leaves as they were]
            ['x.png', 'image/png', '#c00000', 'x', []],
            ['x.jpg', 'image/jpeg', '#0000c0', 'x2', ['x']],
            ['x.png', 'image/png', '#00c000', 'x', ['x2']],
            ['X.gif', 'image/png', '#c0c000', 'X3', ['x', 'x2']],
            ['HEAD.png', 'image/png', '#c000c0', 'HEAD2', ['x', 'x2']],
            ['HEAD.png', 'image/png', '#400040', 'HEAD2', ['x', 'x2']],
            ['MINE.png', 'image/png', '#00c0c0', 'MINE2', ['MINE']],
        ];
        const page = await editorPage('imports');
        await open(page, await Promise.all(planes.map(async (p) => [`MINE.${p}`, await sample(page, `HEAD.${p}`)])));
        const picture = (stem) => page.evaluate(async (s, parts) => {
            const files = await Promise.all(parts.map((p) => window.vilo.drive.read(`${s}.${p}`)));
            return files.every((f) => f !== null) ? files.map((f) => [...f].join(',')).join(';') : null;
        }, stem, planes);
        for (const [file, type, colour, becomes, left] of cases) {
            const before = await Promise.all(left.map(picture));
            const had = await picture(becomes);
            await openImage(page, file, type, colour);
            const status = await statusLine(page);
            const now = await picture(becomes);
            if (now === null || now === had) fail('imports', `${file}: no new picture ${becomes} ("${status}")`);
            const after = await Promise.all(left.map(picture));
            left.forEach((stem, i) => {
                if (after[i] !== before[i]) fail('imports', `${file}: the picture ${stem} was replaced`);
            });
            if (!status.includes(`F7, then ${becomes}.`)) fail('imports', `${file}: the status line says "${status}"`);
        }
        await page.browserContext().close();
    },

    // A scene saved to any drive is kept as drive A:'s are: every drive is the user's drive, as
    // natively every drive is one folder unless mapped. It is listed and stored, and a later
    // visit has it.
    async drives() {
        const cases = [['A:ONA.HAI', 'ONA.HAI'], ['B:ONB.HAI', 'ONB.HAI'], ['z:ONZ.HAI', 'ONZ.HAI'],
            ['B:\\ROOT.HAI', 'ROOT.HAI']];
        const page = await editorPage('drives');
        for (const [typed, name] of cases) {
            await play(page, ['key F8', ...Array(12).fill('key DEL'), `text ${typed}`, 'key RETURN']);
            await page.waitForFunction((n) => [...document.querySelectorAll('#drive-files li')]
                .some((li) => li.dataset.name === n), { timeout: 5000, polling: 20 }, name).catch(() => {});
            const onList = (await listed(page)).some((f) => f.name === name);
            const stored = (await storedNames(page)).includes(name);
            if (!onList || !stored) fail('drives', `F8 ${typed}: not kept (listed ${onList}, stored ${stored}; "${await statusLine(page)}")`);
        }
        await page.browserContext().close();
    },

    // Two pages of the site at once (one browser context: one store): when the second changes a
    // file the first has, the first says so; a file new to the first is only listed.
    async tabs() {
        const context = await browser.createBrowserContext();
        const first = await editorPage('tabs', context);
        const second = await editorPage('tabs', context);
        const cases = [
            // [what, the first page's part, the second's, the name, what the first says]
            ['the same name saved by both', ['key F8', 'text SAME.HAI', 'key RETURN'],
                ['key F2', 'key DOWN', 'key RETURN', 'key F8', 'text SAME.HAI', 'key RETURN'],
                'SAME.HAI', /replaced SAME\.HAI/],
            ['a file opened by both', [['MINE.HAI', 'M,1\r\n']], [['MINE.HAI', 'M,2\r\n']],
                'MINE.HAI', /replaced MINE\.HAI/],
            ['a file the second removes', [['GONE.HAI', 'M,1\r\n']], 'remove', 'GONE.HAI',
                /removed GONE\.HAI/],
            ['a file new to the first', null, [['NEW.HAI', 'M,3\r\n']], 'NEW.HAI', null],
        ];
        const act = async (page, part, name) => {
            if (part === null) return;
            if (part === 'remove') {
                await page.$$eval('#drive-files li', (items, n) => items.find((i) => i.dataset.name === n)
                    .querySelector('button[data-role=remove]').click(), name);
            } else if (Array.isArray(part[0])) {
                await open(page, part.map(([n, text]) => [n, new TextEncoder().encode(text)]));
            } else {
                await play(page, part);
            }
            await page.waitForFunction((n, gone) => [...document.querySelectorAll('#drive-files li')]
                .some((li) => li.dataset.name === n) !== gone, { timeout: 5000, polling: 20 }, name,
            part === 'remove').catch(() => {});
        };
        for (const [what, mine, theirs, name, says] of cases) {
            await act(first, mine, name);
            await first.evaluate(() => { document.getElementById('status').textContent = ''; });
            await act(second, theirs, name);
            const gone = theirs === 'remove';
            await first.waitForFunction((n, g) => [...document.querySelectorAll('#drive-files li')]
                .some((li) => li.dataset.name === n) !== g, { timeout: 5000, polling: 20 }, name, gone)
                .catch(() => fail('tabs', `${what}: the first page's list did not follow`));
            // The page says it as it lists the change, in the same task.
            const status = await statusLine(first);
            if (says !== null && !says.test(status)) fail('tabs', `${what}: the first page says "${status}"`);
            if (says === null && /replaced|removed/.test(status)) fail('tabs', `${what}: the first page says "${status}"`);
        }
        await context.close();
    },
};

await runChecks(browser, checks, only);
