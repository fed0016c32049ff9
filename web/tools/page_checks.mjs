#!/usr/bin/env node
// The page's controls in headless chromium (puppeteer-core), each check a table of cases: the
// screen's size in viewports of a desktop, a phone upright and on its side, at 4:3 and filled;
// the keyboard's lines and the browser's defaults held back; the key bar's lines; the right
// button without the context menu; the system pointer hidden over the screen while the program
// uses the mouse; the beep after a gesture; the legend; the line editor's text field with an
// input method; the editor's Undo and Redo.
// Prints each failure (what was wanted, what came) and exits 1 if there was any.
//   page_checks.mjs URL [--only NAME] [--build worker|single]
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import process from 'node:process';
import { checkOptions, fail, runChecks } from './checks.mjs';
import { launchChromium } from './chromium.mjs';

const { base, only, build } = checkOptions(process.argv.slice(2));

const browser = await launchChromium();

// A page of the editor (the query's other options added) waiting for input, its lines to the
// program recorded in window.sent.
async function editorPage(query = '', viewport = { width: 1400, height: 900 }) {
    const page = await browser.newPage();
    // The checks are of the controls: the service worker, which gives a page served without the
    // isolation headers the worker build from its second load on, stays out of them.
    await page.setBypassServiceWorker(true);
    await page.setViewport(viewport);
    page.on('pageerror', (e) => fail('page', String(e)));
    await page.goto(`${base}?editor&seed=1${query}`);
    await page.waitForFunction(() => document.documentElement.dataset.viloState === 'waiting',
        { timeout: 30000, polling: 20 });
    const running = await page.evaluate(() => window.vilo.build);
    if (build !== null && running !== build) fail('page', `the page runs the ${running} build, not ${build}`);
    await page.evaluate(() => {
        window.sent = [];
        const send = window.vilo.send;
        window.vilo.send = (line) => { window.sent.push(line); return send(line); };
        // The pixels (RGBA) of a screenshot's data URL.
        window.screenPixels = async (url) => {
            const image = new Image();
            image.src = url;
            await image.decode();
            const canvas = document.createElement('canvas');
            canvas.width = 640;
            canvas.height = 400;
            const context = canvas.getContext('2d');
            context.drawImage(image, 0, 0);
            return context.getImageData(0, 0, 640, 400).data;
        };
        window.prevented = [];
        window.addEventListener('keydown', (e) => window.prevented.push(e.defaultPrevented));
        window.addEventListener('contextmenu', (e) => window.prevented.push(e.defaultPrevented));
    });
    return page;
}
const takeSent = (page) => page.evaluate(() => window.sent.splice(0));
const takePrevented = (page) => page.evaluate(() => window.prevented.splice(0));
// Until the program has waited again (or a second has passed).
async function settle(page) {
    await page.waitForFunction((n) => window.vilo.waits > n, { timeout: 1000, polling: 10 },
        await page.evaluate(() => window.vilo.waits)).catch(() => {});
}
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const inside = (box, w, h) => box.x >= -0.5 && box.y >= -0.5 && box.x + box.width <= w + 0.5 &&
    box.y + box.height <= h + 0.5;

// A hair planted with the mouse: a click at its root, then one at its tip, each pressed and
// released at once.
async function plantHair(page) {
    const at = async (x, y) => {
        const b = await (await page.$('#screen')).boundingBox();
        return [b.x + (x + 0.5) * b.width / 640, b.y + (y + 0.5) * b.height / 400];
    };
    await page.mouse.click(...await at(200, 200));
    await page.mouse.move(...await at(260, 150));
    await page.mouse.click(...await at(300, 120));
}

// What a phone's page must have: the key bar's targets 44 CSS px or more, no sideways scrolling,
// the legend's entries each on one line, the drive panel off the page's edges.
async function phoneParts(page, name) {
    const parts = await page.evaluate(() => ({
        targets: [...document.querySelectorAll('#keybar button')].map((b) => {
            const box = b.getBoundingClientRect();
            return [b.textContent, box.width, box.height];
        }),
        scroll: [document.scrollingElement.scrollWidth, document.scrollingElement.clientWidth],
        broken: [...document.querySelectorAll('#legend .entry')]
            .filter((e) => e.getClientRects().length > 1).map((e) => e.textContent),
        entries: document.querySelectorAll('#legend .entry').length,
        panel: (() => {
            const box = document.querySelector('#files h2')?.getBoundingClientRect();
            return box ? [box.left, window.innerWidth - box.right] : null;
        })(),
    }));
    for (const [label, w, h] of parts.targets) {
        if (!(w >= 44 && h >= 44)) fail('layout', `${name}: the key bar's ${label} is ${w}x${h}, under 44 px`);
    }
    const [scrollW, clientW] = parts.scroll;
    if (scrollW > clientW) fail('layout', `${name}: the page scrolls sideways (${scrollW} px wide in ${clientW})`);
    if (parts.entries === 0) fail('layout', `${name}: the legend has no entries`);
    for (const entry of parts.broken) fail('layout', `${name}: the legend's entry "${entry}" breaks`);
    if (parts.panel === null || !(Math.min(...parts.panel) >= 8)) fail('layout', `${name}: the drive panel's margins are ${parts.panel}`);
}

// The key bar's rows as their numbers of buttons, top to bottom.
const barRows = (page) => page.$$eval('#keybar button', (bs) => {
    const rows = new Map();
    for (const b of bs) {
        const top = Math.round(b.getBoundingClientRect().top);
        rows.set(top, (rows.get(top) ?? 0) + 1);
    }
    return [...rows.entries()].sort((a, b) => a[0] - b[0]).map(([, n]) => n);
});

// The key bar's rows are tidy: none holds under half the buttons of the fullest, with the page's
// controls as they are and with one more (as another control would be).
async function tidyBar(page, name) {
    for (const more of [0, 1]) {
        if (more > 0) {
            await page.evaluate(() => {
                const copy = document.querySelector('#keybar [data-action=mute]').cloneNode(true);
                copy.removeAttribute('data-action');
                document.getElementById('keybar').append(copy);
                window.dispatchEvent(new Event('resize'));
            });
        }
        const rows = await barRows(page);
        const fullest = Math.max(...rows);
        if (rows.some((n) => n * 2 < fullest)) fail('layout', `${name}: the key bar's rows${more ? ' with one control more' : ''} hold ${rows.join(', ')} buttons`);
    }
}

// What stays put when a run ends: the screen on the page, as the end buttons and the status line
// show; the status line shows between the legend and the key bar, inside the viewport.
async function steadyAtEnd() {
    for (const [width, height, ratio] of [[1280, 900], [1400, 900], [390, 844, 3], [844, 390, 3]]) {
        const name = `${width}x${height}${ratio ? `@${ratio}` : ''}`;
        const page = await editorPage('', { width, height, deviceScaleFactor: ratio ?? 1,
            hasTouch: !!ratio, isMobile: !!ratio });
        // In the page's coordinates: the end buttons may scroll into view once the run has ended.
        const rect = () => page.$eval('#screen', (s) => {
            const box = s.getBoundingClientRect();
            return JSON.stringify([box.left + window.scrollX, box.top + window.scrollY, box.width, box.height]);
        });
        const before = await rect();
        await page.evaluate(() => window.vilo.send('key ESC'));
        await page.waitForFunction(() => document.documentElement.dataset.viloState === 'ended' &&
            !document.getElementById('ends').hidden, { timeout: 10000, polling: 20 })
            .catch(() => fail('layout', `${name}: ESC showed no end buttons`));
        await new Promise((resolve) => setTimeout(resolve, 100));
        const ends = await page.$eval('#ends', (e) => e.getBoundingClientRect().toJSON());
        if (!inside(ends, width, height)) fail('layout', `${name}: the end buttons ${JSON.stringify(ends)} are not in the viewport`);
        await page.evaluate(() => { document.getElementById('status').textContent = 'A status line.'; });
        await new Promise((resolve) => setTimeout(resolve, 100));
        const after = await rect();
        if (after !== before) fail('layout', `${name}: the screen moved as the run ended: ${before} then ${after}`);
        const [legend, status, bar] = await page.evaluate(() => ['legend', 'status', 'keybar']
            .map((id) => document.getElementById(id).getBoundingClientRect().toJSON()));
        const between = status.top >= legend.bottom - 0.5 && status.bottom <= bar.top + 0.5;
        if (!between || !inside(status, width, height)) fail('layout', `${name}: the status line ${JSON.stringify(status)} is not between the legend and the key bar in the viewport`);
        await page.close();
    }
}

// The screen does not move on the desktop when the status line, the drive's list and the Share
// field show: F8 saves a scene.
async function steadyScreen() {
    // Room to spare under the screen, where centring the page would move it; and as little as
    // scale 2 leaves, where a field that took room would shrink the screen.
    for (const [width, height] of [[1400, 1200], [1400, 900]]) {
        const name = `${width}x${height}`;
        const page = await editorPage('', { width, height });
        const rect = () => page.$eval('#screen', (s) => JSON.stringify(s.getBoundingClientRect()));
        const before = await rect();
        // F8's text field shows while the name is typed.
        await page.evaluate(() => window.vilo.send('key F8'));
        await settle(page);
        const typing = await rect();
        if (typing !== before) fail('layout', `${name}: the screen moved as F8's text field showed: ${before} then ${typing}`);
        for (const line of ['text STEADY.HAI', 'key RETURN']) {
            await page.evaluate((l) => window.vilo.send(l), line);
            await settle(page);
        }
        await page.waitForFunction(() => document.querySelector('#files li') !== null,
            { timeout: 10000, polling: 20 }).catch(() => fail('layout', `${name}: F8 showed no file`));
        // The status line too, as the drive says what it keeps; and a clip offered.
        await page.evaluate(() => { document.getElementById('status').textContent = 'A status line.'; });
        await page.$eval('[data-action=record]', (b) => b.click());
        await page.$eval('[data-action=record]', (b) => b.click());
        await page.waitForFunction(() => window.vilo.recording() !== null, { timeout: 10000, polling: 20 })
            .catch(() => fail('layout', `${name}: Record pressed twice offered no clip`));
        await new Promise((resolve) => setTimeout(resolve, 100));
        const after = await rect();
        if (after !== before) fail('layout', `${name}: the screen moved across an F8 save and a clip: ${before} then ${after}`);
        await page.close();
    }
}

const checks = {
    // The screen and the key bar inside the viewport; the picture's shape; whole-number scales
    // where scale 1 fits and fill is not asked for; the backing store the machine's.
    async layout() {
        const cases = [
            { viewport: [1400, 900], query: '', shape: 400 / 640, whole: 2 },
            { viewport: [1400, 900], query: '&aspect=4:3', shape: 480 / 640, whole: 1 },
            { viewport: [1400, 1200], query: '&aspect=4:3', shape: 480 / 640, whole: 2 },
            { viewport: [1400, 900], query: '&fill', shape: 400 / 640, larger: 1280 },
            { viewport: [390, 844], query: '', shape: 400 / 640, phone: true },
            { viewport: [844, 390], query: '', shape: 400 / 640, phone: true },
            { viewport: [390, 844], query: '&aspect=4:3', shape: 480 / 640, phone: true },
            { viewport: [1024, 768], query: '', shape: 400 / 640, whole: 1 },
            // The key bar wraps to a second row.
            { viewport: [900, 700], query: '', shape: 400 / 640, whole: 1 },
            // Whole numbers of the display's pixels: 2 of them a screen pixel at 1.5 a CSS pixel.
            { viewport: [1000, 700], ratio: 1.5, query: '', shape: 400 / 640, whole: 2 / 1.5 },
            // A phone's dense display: the screen as wide as the page, the finger's targets.
            { viewport: [390, 844], ratio: 3, query: '', shape: 400 / 640, phone: true, wide: 0.9 },
            { viewport: [390, 844], ratio: 3, query: '&aspect=4:3', shape: 480 / 640, phone: true, wide: 0.9 },
            { viewport: [844, 390], ratio: 3, query: '', shape: 400 / 640, phone: true, wide: 0.9 },
        ];
        for (const c of cases) {
            const [width, height] = c.viewport;
            const name = `${width}x${height}${c.ratio ? `@${c.ratio}` : ''}${c.query}`;
            const page = await editorPage(c.query, { width, height, hasTouch: !!c.phone,
                isMobile: !!c.phone, deviceScaleFactor: c.ratio ?? 1 });
            const screen = await (await page.$('#screen')).boundingBox();
            const bar = await (await page.$('#keybar')).boundingBox();
            const store = await page.$eval('#screen', (s) => [s.width, s.height]);
            if (!inside(screen, width, height)) fail('layout', `${name}: the screen ${JSON.stringify(screen)} is not inside the viewport`);
            if (!inside(bar, width, height)) fail('layout', `${name}: the key bar ${JSON.stringify(bar)} is not inside the viewport`);
            const apart = screen.y + screen.height <= bar.y + 0.5 || screen.x + screen.width <= bar.x + 0.5;
            if (!apart) fail('layout', `${name}: the key bar overlaps the screen`);
            if (Math.abs(screen.height / screen.width - c.shape) > 0.01) fail('layout', `${name}: the screen's shape is ${screen.width}x${screen.height}`);
            if (c.whole && Math.abs(screen.width - 640 * c.whole) > 0.01) fail('layout', `${name}: the screen is ${screen.width} wide, not ${640 * c.whole}`);
            if (c.larger && !(screen.width > c.larger)) fail('layout', `${name}: the filled screen is ${screen.width} wide, not more than ${c.larger}`);
            if (c.phone && !(screen.width > width * 0.9 || screen.height > height * 0.5)) fail('layout', `${name}: the screen ${screen.width}x${screen.height} does not use the room`);
            if (!same(store, [640, 400])) fail('layout', `${name}: the backing store is ${store}`);
            // The width the screen has: the page's, less the controls beside it.
            const room = screen.x + screen.width <= bar.x + 0.5 ? bar.x : width;
            if (c.wide && !(screen.width >= room * c.wide)) fail('layout', `${name}: the screen is ${screen.width} wide, less than ${c.wide * 100} % of ${room}`);
            // Shown at a scale that is not whole from 2 on: a copy at the whole scale, smoothed.
            const copy = await page.$eval('canvas.whole-step', (w) => [w.width / 640, w.getBoundingClientRect().width]).catch(() => null);
            const scale = screen.width * (c.ratio ?? 1) / 640;
            const wantCopy = Math.abs(scale - Math.round(scale)) > 0.01 && Math.floor(scale) >= 2;
            if (wantCopy && !(copy && copy[0] === Math.floor(scale) && Math.abs(copy[1] - screen.width) < 0.5)) fail('layout', `${name}: at scale ${scale} the whole step is ${JSON.stringify(copy)}`);
            if (!wantCopy && copy !== null) fail('layout', `${name}: at scale ${scale} a whole step ${JSON.stringify(copy)} shows`);
            // The controls beside the screen keep the page's margin from its right edge.
            const controls = await (await page.$('#controls')).boundingBox();
            if (screen.x + screen.width <= bar.x + 0.5 && !(width - (controls.x + controls.width) >= 8)) fail('layout', `${name}: the controls beside the screen end ${width - controls.x - controls.width} px from the right edge`);
            if (c.phone) await phoneParts(page, name);
            await tidyBar(page, name);
            await page.close();
        }
        await steadyScreen();
        await steadyAtEnd();
    },

    // A #tape= session is running until the tape's last line has played: the states the page
    // takes are starting, running, and waiting only once the tape's waits are all over.
    async tape() {
        const cases = [
            { name: 'waits', tape: 'wait 20\nwait 20\nwait 20\n', retraces: 60 },
            { name: 'keys between waits', tape: 'wait 15\nkey F1\nwait 15\nkey ESC\nwait 30\n', retraces: 60 },
        ];
        for (const c of cases) {
            const page = await browser.newPage();
            await page.setBypassServiceWorker(true);
            page.on('pageerror', (e) => fail('tape', String(e)));
            await page.evaluateOnNewDocument(() => {
                window.states = [];
                new MutationObserver(() => {
                    const state = document.documentElement.dataset.viloState;
                    if (state !== window.states.at(-1)?.[0]) window.states.push([state, performance.now()]);
                }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-vilo-state'] });
            });
            await page.goto(`${base}?editor&seed=1#tape=${Buffer.from(c.tape).toString('base64url')}`);
            await page.waitForFunction(() => document.documentElement.dataset.viloState === 'waiting',
                { timeout: 30000, polling: 20 }).catch(() => fail('tape', `${c.name}: the page never waited`));
            const states = await page.evaluate(() => window.states);
            const names = states.map(([state]) => state);
            if (!same(names, ['starting', 'running', 'waiting'])) fail('tape', `${c.name}: the states were ${names.join(', ')}`);
            // A retrace is 1/56.4 s: the tape's waits take at least this long (at 70 Hz).
            const ran = (states.at(-1)?.[1] ?? 0) - (states[1]?.[1] ?? 0);
            if (!(ran >= c.retraces * 1000 / 70)) fail('tape', `${c.name}: waiting after ${Math.round(ran)} ms, before the tape's ${c.retraces} retraces`);
            await page.close();
        }
    },

    // Keys as the window's: the line each gives (null: none) and the browser's default held back.
    async keys() {
        const page = await editorPage();
        await page.focus('#screen');
        // Shift+F12 starts a clip and ends it, as the Record control does and as in the window.
        // (Before the keys below: their ESC ends the run.)
        const recordPressed = () => page.$eval('[data-action=record]', (b) => b.getAttribute('aria-pressed'));
        await page.keyboard.down('Shift');
        await page.keyboard.press('F12');
        if (await recordPressed() !== 'true') fail('keys', 'Shift+F12 did not start a clip');
        await page.keyboard.press('F12');
        await page.keyboard.up('Shift');
        if (await recordPressed() === 'true') fail('keys', 'Shift+F12 again did not end the clip');
        await page.waitForFunction(() => window.vilo.recording() !== null, { timeout: 10000, polling: 20 })
            .catch(() => fail('keys', 'Shift+F12 twice offered no clip'));
        await takeSent(page);
        await takePrevented(page);
        const cases = [
            [['F1'], 'key F1'], [['Escape'], 'key ESC'], [['Shift', 'F3'], 'key SHIFT+F3'],
            [['Escape'], 'key ESC'], [['F5'], 'key F5'], [['Escape'], 'key ESC'],
            [['F6'], 'key F6'], [['Escape'], 'key ESC'], [['Tab'], 'key TAB'],
            [['Backspace'], 'key BS'], [['End'], 'key HELP'], [['PageDown'], 'key ROLLUP'],
            [['PageUp'], 'key ROLLDOWN'], [['Shift', 'Home'], 'key SHIFT+HOME'],
            [['Control', 'KeyW'], 'key CTRL+W'], [['Control', 'KeyN'], 'key CTRL+N'],
            [['Control', 'KeyT'], 'key CTRL+T'], [['Control', 'KeyR'], 'key CTRL+R'],
            [['KeyA'], 'text a'], [['F11'], null], [['F11'], null], [['F12'], null],
            // The editor's undo keys are the host's, as in the window; Cmd as Ctrl.
            [['Control', 'KeyZ'], 'undo'], [['Control', 'Shift', 'KeyZ'], 'redo'],
            [['Control', 'KeyY'], 'redo'], [['Control', 'Shift', 'KeyY'], 'redo'],
            [['Meta', 'KeyZ'], 'undo'], [['Meta', 'Shift', 'KeyZ'], 'redo'],
            [['Control', 'KeyX'], 'key CTRL+X'],
            [['F10'], 'key F10'], [['Escape'], 'key ESC'],
        ];
        for (const [keys, line] of cases) {
            for (const k of keys) await page.keyboard.down(k);
            for (const k of [...keys].reverse()) await page.keyboard.up(k);
            await settle(page);
            const sent = await takeSent(page);
            const prevented = (await takePrevented(page)).filter((p, i) => i === keys.length - 1);
            const want = line === null ? [] : [line];
            if (!same(sent, want)) fail('keys', `${keys.join('+')}: sent ${JSON.stringify(sent)}, not ${JSON.stringify(want)}`);
            if (!same(prevented, [true])) fail('keys', `${keys.join('+')}: the browser's default was not held back`);
        }
        // F11 hides the legend and shows it again, as in the window.
        await page.keyboard.press('F11');
        if (!await page.$eval('#legend', (l) => l.hidden)) fail('keys', 'F11 did not hide the legend');
        await page.keyboard.press('F11');
        if (await page.$eval('#legend', (l) => l.hidden)) fail('keys', 'F11 again did not show the legend');
        // F12 downloads the screen as vilo.screenshot() gives it.
        const folder = await mkdtemp(join(tmpdir(), 'vilo-shots-'));
        const cdp = await page.createCDPSession();
        await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
        await page.keyboard.press('F12');
        let saved = [];
        for (let i = 0; i < 100 && saved.length === 0; ++i) {
            await new Promise((resolve) => setTimeout(resolve, 50));
            saved = (await readdir(folder)).filter((n) => /^vilo-\d{8}-\d{6}\.png$/.test(n));
        }
        if (saved.length !== 1) fail('keys', `F12 downloaded ${JSON.stringify(await readdir(folder))}, not one vilo-DATE-TIME.png`);
        else {
            const want = (await page.evaluate(() => window.vilo.screenshot())).replace(/^data:image\/png;base64,/, '');
            const got = (await readFile(join(folder, saved[0]))).toString('base64');
            if (got !== want) fail('keys', 'the screenshot F12 downloaded is not the screen');
        }
        await rm(folder, { recursive: true, force: true });
        await takeSent(page);
        // Alt+Enter: fullscreen.
        await page.keyboard.down('Alt');
        await page.keyboard.press('Enter');
        await page.keyboard.up('Alt');
        await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 2000 })
            .catch(() => fail('keys', 'Alt+Enter did not enter fullscreen'));
        if (!same(await takeSent(page), [])) fail('keys', 'Alt+Enter went to the program');
        await page.close();
    },

    // The key bar: each button's line, SHIFT for the next function key only; the screen keeps
    // the focus.
    async bar() {
        const page = await editorPage();
        await page.focus('#screen');
        const names = await page.$$eval('#keybar button[data-key]', (bs) => bs.map((b) => b.dataset.key));
        const want = ['SHIFT', 'ESC', 'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10',
            'HELP', 'LEFT', 'UP', 'DOWN', 'RIGHT', 'BS', 'RETURN'];
        if (!same(names, want)) fail('bar', `the bar's keys are ${names}, not ${want}`);
        const press = async (name) => {
            await page.click(`#keybar button[data-key="${name}"]`);
            await settle(page);
        };
        // Each followed by what takes the program back to its menu bar.
        const cases = [
            [['F1'], ['key F1']], [['ESC'], ['key ESC']], [['F3'], ['key F3']],
            [['UP'], ['key UP']], [['DOWN'], ['key DOWN']], [['RETURN'], ['key RETURN']],
            [['F5'], ['key F5']], [['LEFT'], ['key LEFT']], [['RIGHT'], ['key RIGHT']],
            [['ESC'], ['key ESC']], [['SHIFT', 'F2'], ['key SHIFT+F2']], [['F2'], ['key F2']],
            [['ESC'], ['key ESC']], [['HELP'], ['key HELP']], [['BS'], ['key BS']],
            [['F4'], ['key F4']], [['ESC'], ['key ESC']], [['F6'], ['key F6']],
            [['ESC'], ['key ESC']], [['F9'], ['key F9']], [['ESC'], ['key ESC']],
            [['F10'], ['key F10']], [['ESC'], ['key ESC']],
        ];
        for (const [buttons, lines] of cases) {
            for (const b of buttons) await press(b);
            const sent = await takeSent(page);
            if (!same(sent, lines)) fail('bar', `${buttons.join(' ')}: sent ${JSON.stringify(sent)}, not ${JSON.stringify(lines)}`);
            const focused = await page.evaluate(() => document.activeElement?.id);
            if (focused !== 'screen') fail('bar', `${buttons.join(' ')}: the focus went to ${focused}`);
        }
        await page.close();
    },

    // The mouse on the screen: the right button gives no context menu; the system pointer is
    // hidden over the screen while the program uses the mouse driver.
    async mouse() {
        const page = await editorPage();
        const box = await (await page.$('#screen')).boundingBox();
        await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { button: 'right' });
        await settle(page);
        if (!same(await takePrevented(page), [true])) fail('mouse', 'the right button opened the context menu');
        const cursor = await page.$eval('#screen', (s) => getComputedStyle(s).cursor);
        if (cursor !== 'none') fail('mouse', `the system pointer over the screen is "${cursor}", not hidden`);
        await page.close();
        // Clicks whose press and release come at once (a touchpad's tap) plant a hair as slow
        // ones do: the legend counts it.
        {
            const quick = await editorPage();
            await plantHair(quick);
            await quick.waitForFunction(() => document.getElementById('legend').textContent.includes('Hairs: 001'),
                { timeout: 3000, polling: 20 }).catch(async () => fail('mouse',
                `two quick clicks planted no hair: the legend reads "${await quick.$eval('#legend', (l) => l.textContent)}"`));
            await quick.close();
        }
    },

    // HELP only rings: the beep sounds once a gesture has let the page start audio.
    async beep() {
        const page = await editorPage();
        await page.focus('#screen');
        await page.keyboard.press('End');
        await page.waitForFunction(() => window.vilo.beeps() > 0, { timeout: 3000, polling: 20 })
            .catch(() => {});
        const beeps = await page.evaluate(() => window.vilo.beeps());
        if (beeps !== 1) fail('beep', `HELP sounded ${beeps} beeps, not 1`);
        await page.close();
    },

    // The legend under the screen: row 25 in English from the message table, with the keys, the
    // count filled in and the first-run tip until something is typed; a dialog's; the line
    // editor's; ?legend=off and F11.
    async legend() {
        const page = await editorPage();
        const lines = () => page.$$eval('#legend > span', (ss) => ss.map((s) => [s.textContent, s.className]));
        const until = async (want, what) => {
            await page.waitForFunction((w) => JSON.stringify([...document.querySelectorAll('#legend > span')]
                .map((s) => [s.textContent, s.className])) === w, { timeout: 3000, polling: 20 },
            JSON.stringify(want)).catch(async () => fail('legend', `${what}: ${JSON.stringify(await lines())}, not ${JSON.stringify(want)}`));
        };
        const keys = [['F1 Grow · F2 Density · F3 Curl · F4 Speed · F5 Colour · F6 Erase all · F7 Load', ''],
            ['F8 Save · F9 Palette · F10 Quit · ESC Quit at once: hairs not saved are lost', '']];
        // Each dialog left is a step to undo: the menu's legend counts them.
        const menu = (steps) => [...keys, [`Hairs: 000 · Ctrl+Z Undo (${steps}) · F11 legend · F12 screenshot · Shift+F12 clip`, '']];
        await until([...keys, ['Tip: F5 then ← picks a visible hair colour; F7 and A:HEAD load the sample face', 'tip']],
            'the menu bar on a first run');
        await page.keyboard.press('F3');
        await until([['Curl: ↑ ↓ change, ESC or RETURN done', '']], 'the curl dialog');
        await page.keyboard.press('Escape');
        await until(menu(1), 'the menu bar once a key was typed');
        await page.keyboard.press('F7');
        await until([['Load picture: type a name (A:HEAD is the sample face) · RETURN loads, ESC leaves', '']],
            'the load dialog');
        await page.keyboard.press('Escape');
        await until(menu(2), 'the menu bar after the load dialog');
        await page.close();
        const off = await editorPage('&legend=off');
        if (!await off.$eval('#legend', (l) => l.hidden)) fail('legend', '?legend=off shows the legend');
        await off.close();
    },

    // The editor's Undo and Redo on the key bar, and its undo keys: pressable only while the
    // legend has a step for them; a hair planted, Undo gives the screen from before it pixel for
    // pixel and Redo the screen with it. Outside the editor the bar has neither, and Ctrl+Z and
    // Ctrl+Shift+Z are the program's Ctrl+Z.
    async undo() {
        const page = await editorPage();
        // The bar's Undo and Redo: each none, hidden, disabled or enabled.
        await page.evaluate(() => {
            window.undoButtons = () => ['undo', 'redo'].map((action) => {
                const b = document.querySelector(`#keybar [data-action=${action}]`);
                return b === null ? 'none' : b.hidden ? 'hidden' : b.disabled ? 'disabled' : 'enabled';
            }).join(' ');
        });
        const until = async (want, what) => {
            await page.waitForFunction((w) => window.undoButtons() === w &&
                document.documentElement.dataset.viloState === 'waiting', { timeout: 5000, polling: 20 },
            want).catch(async () => fail('undo', `${what}: the bar's Undo and Redo are ${await page.evaluate(() => window.undoButtons())}, not ${want}; the legend reads "${await page.$eval('#legend', (l) => l.textContent)}"`));
        };
        // The screen as vilo.screenshot() gives it, kept under a name, the pointer out of the way.
        const keep = async (name) => {
            await page.evaluate(() => window.vilo.send('move 600 300'));
            await settle(page);
            await page.evaluate(async (n) => {
                (window.shots ??= {})[n] = await window.screenPixels(await window.vilo.screenshot());
            }, name);
        };
        const differing = (a, b) => page.evaluate((x, y) => {
            const [p, q] = [window.shots[x], window.shots[y]];
            let n = 0;
            for (let i = 0; i < p.length; i += 4) {
                if (p[i] !== q[i] || p[i + 1] !== q[i + 1] || p[i + 2] !== q[i + 2]) n += 1;
            }
            return n;
        }, a, b);
        const press = (action) => page.click(`#keybar [data-action=${action}]`);
        const keys = async (...names) => {
            for (const k of names) await page.keyboard.down(k);
            for (const k of [...names].reverse()) await page.keyboard.up(k);
        };
        const sentNow = async () => (await takeSent(page)).filter((l) => !l.startsWith('move'));
        await until('disabled disabled', 'the session\'s start');
        await keep('before');
        await press('undo');
        await settle(page);
        if (!same(await sentNow(), [])) fail('undo', 'Undo pressed while disabled sent a line');
        await plantHair(page);
        await until('enabled disabled', 'a hair planted');
        await keep('hair');
        if (await differing('before', 'hair') === 0) fail('undo', 'the hair planted left the screen as it was');
        await takeSent(page);
        // Each press or key, the line it sent, the buttons then, and the screen it gives.
        const cases = [
            [() => press('undo'), 'the bar\'s Undo', ['undo'], 'disabled enabled', 'before'],
            [() => press('redo'), 'the bar\'s Redo', ['redo'], 'enabled disabled', 'hair'],
            [() => keys('Control', 'KeyZ'), 'Ctrl+Z', ['undo'], 'disabled enabled', 'before'],
            [() => keys('Control', 'Shift', 'KeyZ'), 'Ctrl+Shift+Z', ['redo'], 'enabled disabled', 'hair'],
            [() => keys('Meta', 'KeyZ'), 'Cmd+Z', ['undo'], 'disabled enabled', 'before'],
            [() => keys('Control', 'KeyY'), 'Ctrl+Y', ['redo'], 'enabled disabled', 'hair'],
        ];
        for (const [act, what, lines, state, screen] of cases) {
            await act();
            await until(state, what);
            const sent = await sentNow();
            if (!same(sent, lines)) fail('undo', `${what}: sent ${JSON.stringify(sent)}, not ${JSON.stringify(lines)}`);
            await keep('now');
            const off = await differing('now', screen);
            if (off !== 0) fail('undo', `${what}: ${off} pixels differ from the screen ${screen === 'hair' ? 'with' : 'before'} the hair`);
        }
        await page.close();

        // The demo: no Undo or Redo on the bar, and the undo keys are the program's.
        const demo = await browser.newPage();
        await demo.setBypassServiceWorker(true);
        demo.on('pageerror', (e) => fail('undo', `the demo: ${e}`));
        await demo.goto(`${base}?demo&seed=1`);
        await demo.waitForFunction(() => ['running', 'waiting'].includes(document.documentElement.dataset.viloState),
            { timeout: 30000, polling: 20 });
        const shown = await demo.$$eval('#keybar [data-action=undo], #keybar [data-action=redo]',
            (bs) => bs.map((b) => (b.hidden ? 'hidden' : 'shown')).join(' '));
        if (shown !== 'hidden hidden') fail('undo', `the demo's bar has Undo and Redo ${shown}`);
        await demo.evaluate(() => {
            window.sent = [];
            const send = window.vilo.send;
            window.vilo.send = (line) => { window.sent.push(line); return send(line); };
        });
        await demo.focus('#screen');
        for (const [names, want] of [[['Control', 'KeyZ'], ['key CTRL+Z']],
            [['Control', 'Shift', 'KeyZ'], ['key CTRL+Z']], [['Meta', 'KeyZ'], []]]) {
            for (const k of names) await demo.keyboard.down(k);
            for (const k of [...names].reverse()) await demo.keyboard.up(k);
            // The page may send a key's line a moment later: wait for the lines wanted, or a
            // while for none.
            await demo.waitForFunction((n) => window.sent.length >= n, { timeout: 2000, polling: 10 },
                Math.max(want.length, 1)).catch(() => {});
            const sent = await demo.evaluate(() => window.sent.splice(0));
            if (!same(sent, want)) fail('undo', `the demo: ${names.join('+')} sent ${JSON.stringify(sent)}, not ${JSON.stringify(want)}`);
        }
        await demo.close();
    },

    // A screenshot asked for right after input shows what the input did, as a tape's shot does:
    // RETURN at F7's A:HEAD and the screenshot asked for at once give the loaded face.
    async shot() {
        const page = await editorPage();
        for (const line of ['key F7', 'text A:HEAD']) {
            await page.evaluate((l) => window.vilo.send(l), line);
            await settle(page);
        }
        const pixel = await page.evaluate(async () => {
            window.vilo.send('key RETURN');
            const pixels = await window.screenPixels(await window.vilo.screenshot());
            const at = (150 * 640 + 320) * 4;
            return [...pixels.slice(at, at + 3)];
        });
        if (same(pixel, [0, 0, 0])) fail('shot', 'the screenshot after RETURN shows no face: it was taken before the program took the key');
        await page.close();
    },

    // The line editor's text field: F8 on the bar (a tap, when a phone lets a page bring up its
    // keyboard) gives it the focus; what an input method composes goes as text lines a
    // character a line, once committed; the keys the line editor uses go as keys.
    async text() {
        const page = await editorPage();
        await page.click('#keybar button[data-key="F8"]');
        await settle(page);
        const focused = await page.evaluate(() => document.activeElement?.id);
        if (focused !== 'text-input') fail('text', `after F8 on the bar the focus is on ${focused}`);
        const field = await (await page.$('#text-input')).boundingBox();
        if (!field || field.width < 50) fail('text', 'the text field does not show');
        await takeSent(page);
        const cdp = await page.createCDPSession();
        await cdp.send('Input.imeSetComposition', { text: 'か', selectionStart: 1, selectionEnd: 1 });
        await cdp.send('Input.imeSetComposition', { text: '毛', selectionStart: 1, selectionEnd: 1 });
        if (!same(await takeSent(page), [])) fail('text', 'text went before the composition ended');
        await cdp.send('Input.insertText', { text: '毛A' });
        await page.keyboard.type('b.');
        await page.keyboard.press('Backspace');
        await page.keyboard.press('Escape');
        await settle(page);
        const sent = await takeSent(page);
        const want = ['text 毛', 'text A', 'text b', 'text .', 'key BS', 'key ESC'];
        if (!same(sent, want)) fail('text', `sent ${JSON.stringify(sent)}, not ${JSON.stringify(want)}`);
        // The line editor has let go of the name: the field hides and gives the focus back.
        const back = () => page.waitForFunction(() => document.activeElement?.id === 'screen' &&
            !document.getElementById('text-input').classList.contains('editing'), { timeout: 3000 });
        await back().catch(() => fail('text', 'after ESC the text field keeps the focus'));
        // F8 from the keyboard: the field takes the focus while the line editor takes the name.
        await page.keyboard.press('F8');
        await page.waitForFunction(() => document.activeElement?.id === 'text-input', { timeout: 3000 })
            .catch(() => fail('text', 'F8 from the keyboard did not give the text field the focus'));
        await page.keyboard.press('Escape');
        await back().catch(() => fail('text', 'after F8 and ESC the text field keeps the focus'));
        // F8 on the bar in a dialog, where it opens no line editor: the field lets go again.
        await page.keyboard.press('F3');
        await settle(page);
        await page.click('#keybar button[data-key="F8"]');
        await back().catch(() => fail('text', 'after F8 in a dialog the text field keeps the focus'));
        await page.keyboard.press('Escape');
        await page.close();
    },
};

await runChecks(browser, checks, only);
