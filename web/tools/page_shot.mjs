#!/usr/bin/env node
// Opens a page in Debian's chromium, headless, through puppeteer-core; waits until the program
// ends (dataset.viloState 'ended') or waits for input ('waiting'), or until the start page shows
// ('start': OUT.png is then the page as shown, there being no screen); with --actions, then plays
// the lines of FILE (the input tape's `move X Y`, `press left|right`, `release left|right`,
// `key NAME`, `text TEXT`, `undo`, `redo`; a line's events joined by ';' as on the tape) as a user would, with
// the mouse on the canvas and the keyboard, each line when the program waits again; saves vilo.screenshot() to a PNG and prints what the page measured as JSON.
// --play touch plays the mouse's actions with a finger instead (puppeteer's touchscreen): a move
// with a left click is a tap there, with a right click a press held there, a move alone a drag
// from the last place to it; --play bar presses the keys the on-screen key bar has on it;
// --play ime types text through the line editor's text field as an input method composes it
// (and presses keys on the bar, as on a phone). `undo` and `redo` are Ctrl+Z and Ctrl+Y, or with
// --play bar or ime the bar's undo and redo.
// --viewport WxH[@R] sizes the page as a phone's or tablet's screen (with touch; R device pixels
// a CSS pixel). --throttle N slows
// the page's processor N times (as a slow phone's), from the page's start.
// The user's drive: --upload FILE opens FILE from disk through the page's button before the
// actions, --drop FILE drops it onto the page (both repeatable); --saved NAME OUT saves the
// drive's file NAME, as its download link gives it, to OUT (repeatable); --share OUT clicks Share
// and saves its address to OUT; --profile DIR keeps the browser's profile (the drive, the service worker and its cache) in DIR, so that a
// later run is a later visit. --cached waits until the service worker has the site in its cache
// (--cache-file NAME OUT then saves the cache's copy of the site's file NAME to OUT, repeatable);
// --offline loads the page with the network cut. --navigate SELECTOR clicks what SELECTOR names
// once the state is reached (a button that loads another page: the drive's Play) and waits for
// the state again on the page it loads. --installable adds what the browser finds
// missing for installing the page as an app (installabilityErrors, empty when it installs).
// --storage-full sets the site's storage quota to what it uses once the state is reached (the
// DevTools protocol), so that the browser stores nothing more.
//   page_shot.mjs URL OUT.png [--until ended|waiting|start] [--actions FILE] [--window WINDOW.png]
//                 [--timeout SECONDS] [--upload FILE]... [--drop FILE]... [--saved NAME OUT]...
//                 [--share OUT] [--play mouse|touch|bar|ime] [--viewport WxH[@R]]
//                 [--profile DIR] [--cached] [--offline] [--installable] [--navigate SELECTOR]
//                 [--throttle N] [--cache-file NAME OUT]... [--storage-full]
import { readFile, writeFile } from 'node:fs/promises';
import process from 'node:process';
import { launchChromium } from './chromium.mjs';

const [url, out, ...rest] = process.argv.slice(2);
let until = 'ended';
let windowShot = null;
let timeout = 50;
let actions = null;
let viewport = { width: 1400, height: 900 };
let playing = 'mouse';
const uploads = [];
const drops = [];
const saved = [];
let shareOut = null;
let profile = undefined;
let cached = false;
let offline = false;
let installable = false;
let navigate = null;
let throttle = 1;
let storageFull = false;
const cacheFiles = [];
for (let i = 0; i < rest.length; ++i) {
    if (rest[i] === '--until') until = rest[++i];
    else if (rest[i] === '--window') windowShot = rest[++i];
    else if (rest[i] === '--timeout') timeout = Number(rest[++i]);
    else if (rest[i] === '--actions') actions = rest[++i];
    else if (rest[i] === '--play') playing = rest[++i];
    else if (rest[i] === '--viewport') {
        const [size, ratio = '1'] = rest[++i].split('@');
        const [width, height] = size.split('x').map(Number);
        viewport = { width, height, hasTouch: true, isMobile: width < height || height < 500,
            deviceScaleFactor: Number(ratio) };
    }
    else if (rest[i] === '--upload') uploads.push(rest[++i]);
    else if (rest[i] === '--drop') drops.push(rest[++i]);
    else if (rest[i] === '--saved') saved.push([rest[++i], rest[++i]]);
    else if (rest[i] === '--share') shareOut = rest[++i];
    else if (rest[i] === '--profile') profile = rest[++i];
    else if (rest[i] === '--cached') cached = true;
    else if (rest[i] === '--offline') offline = true;
    else if (rest[i] === '--installable') installable = true;
    else if (rest[i] === '--navigate') navigate = rest[++i];
    else if (rest[i] === '--throttle') throttle = Number(rest[++i]);
    else if (rest[i] === '--cache-file') cacheFiles.push([rest[++i], rest[++i]]);
    else if (rest[i] === '--storage-full') storageFull = true;
}

// The browser's names of the keys an action may press.
const browserKeys = {
    ESC: 'Escape', RETURN: 'Enter', BS: 'Backspace', TAB: 'Tab', INS: 'Insert', DEL: 'Delete',
    UP: 'ArrowUp', DOWN: 'ArrowDown', LEFT: 'ArrowLeft', RIGHT: 'ArrowRight', HOME: 'Home',
    HELP: 'End', ROLLUP: 'PageDown', ROLLDOWN: 'PageUp', SPACE: ' ',
};

// The keys the page's key bar has.
const barKeys = ['ESC', 'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'HELP', 'LEFT',
    'UP', 'DOWN', 'RIGHT', 'BS', 'RETURN'];

// A page point on a screen pixel: the first whole CSS pixel in it (the browser gives mouse
// events whole CSS pixels), where the screen is shown at least as large as its pixels.
async function pagePoint(page, x, y) {
    const box = await (await page.$('#screen')).boundingBox();
    const sx = box.width / 640;
    const sy = box.height / 400;
    const on = (start, scale, n) => (scale >= 1 ? Math.ceil(start + n * scale - 1e-6)
        : start + (n + 0.5) * scale);
    return [on(box.x, sx, x), on(box.y, sy, y)];
}

// Plays actions (a group of lines that make one gesture); the program's count of waits is
// awaited to grow after them.
async function play(page, lines) {
    const before = await page.evaluate(() => window.vilo.waits);
    for (const line of lines) await playLine(page, line);
    await page.waitForFunction((n) => window.vilo.waits > n, { timeout: timeout * 1000, polling: 10 },
        before);
}

// The screen pixel the last move went to, and the page point it was then.
let pointer = null;

async function playLine(page, line) {
    const [verb, ...words] = line.trim().split(/\s+/);
    if (verb === 'move') {
        const [x, y] = words.map(Number);
        if (words.length !== 2 || !Number.isInteger(x) || !Number.isInteger(y))
            throw new Error(`a move that is not to a pixel: ${line}`);
        pointer = { x, y, at: await pagePoint(page, x, y) };
        await page.mouse.move(...pointer.at);
    } else if (verb === 'press' || verb === 'release') {
        // The page may have moved the screen since the move: the host's legend for the screen
        // the program waits on comes with the next frame, and may wrap to more or fewer lines.
        // Two of the display's frames later the mouse goes back onto the pixel if it has moved,
        // so that the click is where the line says.
        await page.evaluate(() => new Promise((resolve) =>
            requestAnimationFrame(() => requestAnimationFrame(resolve))));
        if (pointer !== null) {
            const at = await pagePoint(page, pointer.x, pointer.y);
            if (at[0] !== pointer.at[0] || at[1] !== pointer.at[1]) {
                pointer.at = at;
                await page.mouse.move(...at);
            }
        }
        const button = words[0] === 'right' ? 'right' : 'left';
        if (verb === 'press') await page.mouse.down({ button });
        else await page.mouse.up({ button });
    } else if (verb === 'key') {
        const name = words[0];
        const fn = /^(SHIFT\+)?(F(?:[1-9]|10))$/.exec(name);
        const barKey = fn ? fn[2] : name;
        const onBar = (playing === 'bar' || playing === 'ime') && barKeys.includes(barKey);
        if (onBar) {
            if (!await page.$(`#keybar button[data-key="${barKey}"]`))
                throw new Error(`the key bar has no ${barKey}`);
            if (fn && fn[1]) await page.click('#keybar button[data-key="SHIFT"]');
            await page.click(`#keybar button[data-key="${fn ? fn[2] : name}"]`);
        } else if (fn && fn[1]) {
            await page.keyboard.down('Shift');
            await page.keyboard.press(fn[2]);
            await page.keyboard.up('Shift');
        } else {
            await page.keyboard.press(fn ? fn[2] : browserKeys[name] ?? name);
        }
    } else if (verb === 'undo' || verb === 'redo') {
        if (playing === 'bar' || playing === 'ime') {
            await page.click(`#keybar [data-action=${verb}]`);
        } else {
            await page.keyboard.down('Control');
            await page.keyboard.press(verb === 'undo' ? 'KeyZ' : 'KeyY');
            await page.keyboard.up('Control');
        }
    } else if (verb === 'text') {
        const text = line.trim().slice(5);
        if (playing === 'ime') await compose(page, text);
        else await page.keyboard.type(text);
    } else {
        throw new Error(`an action page_shot cannot play: ${line}`);
    }
}

// Text as an input method gives it: composed in the line editor's text field, then committed.
async function compose(page, text) {
    // The field takes the focus when the host's legend says that the line editor takes a name,
    // which may come a frame after the program began to wait.
    const hasFocus = () => document.activeElement?.id === 'text-input';
    if (!await page.waitForFunction(hasFocus, { timeout: 2000, polling: 10 }).then(() => true, () => false)) {
        const focused = await page.evaluate(() => document.activeElement?.id);
        throw new Error(`the text field has not the focus (${focused})`);
    }
    const cdp = await page.createCDPSession();
    for (let i = 1; i <= text.length; ++i) {
        await cdp.send('Input.imeSetComposition',
            { text: text.slice(0, i), selectionStart: i, selectionEnd: i });
    }
    await cdp.send('Input.insertText', { text });
    await cdp.detach();
}

// The actions as gestures: each line alone (its events, joined by ';', played in turn), or with
// a finger a move with the click after it.
function gestures(steps) {
    const events = (step) => step.split(';').map((e) => e.trim()).filter((e) => e !== '');
    if (playing !== 'touch') return steps.map((step) => ({ lines: events(step) }));
    const lines = steps.flatMap(events);
    const out = [];
    for (let i = 0; i < lines.length; ++i) {
        const move = /^move (\d+) (\d+)$/.exec(lines[i].trim());
        if (!move) {
            if (/^(press|release)/.test(lines[i])) throw new Error(`a click without a move: ${lines[i]}`);
            out.push({ lines: [lines[i]] });
            continue;
        }
        const at = [Number(move[1]), Number(move[2])];
        const click = /^press (left|right)$/.exec(lines[i + 1]?.trim() ?? '');
        if (click && lines[i + 2]?.trim() === `release ${click[1]}`) {
            out.push({ touch: click[1] === 'left' ? 'tap' : 'hold', at });
            i += 2;
        } else {
            out.push({ touch: 'drag', at });
        }
    }
    return out;
}

// One finger's gesture; `from` is where the last one left the pointer.
async function touch(page, { touch: kind, at }, from) {
    const before = await page.evaluate(() => window.vilo.waits);
    const [x, y] = await pagePoint(page, ...at);
    if (kind === 'tap') {
        await page.touchscreen.tap(x, y);
    } else if (kind === 'hold') {
        await page.touchscreen.touchStart(x, y);
        await new Promise((resolve) => setTimeout(resolve, 700));
        await page.touchscreen.touchEnd();
    } else {
        if (from === null) throw new Error('a drag before the finger has been anywhere');
        await page.touchscreen.touchStart(...await pagePoint(page, ...from));
        await page.touchscreen.touchMove(x, y);
        await page.touchscreen.touchEnd();
    }
    await page.waitForFunction((n) => window.vilo.waits > n, { timeout: timeout * 1000, polling: 10 },
        before);
}

if (playing === 'touch') viewport.hasTouch = true;
const browser = await launchChromium({ userDataDir: profile });
let status = 0;
try {
    const page = await browser.newPage();
    await page.setViewport(viewport);
    page.on('console', (m) => process.stderr.write(`page: ${m.text()}\n`));
    page.on('pageerror', (e) => process.stderr.write(`page error: ${e}\n`));
    if (offline) await page.setOfflineMode(true);
    if (throttle !== 1) await page.emulateCPUThrottling(throttle);
    const loaded = Date.now();
    await page.goto(url);
    await page.waitForFunction((state) => document.documentElement.dataset.viloState === state,
        { timeout: timeout * 1000, polling: 50 }, until);
    if (navigate !== null) {
        await page.waitForSelector(navigate, { timeout: timeout * 1000 });
        await Promise.all([page.waitForNavigation({ timeout: timeout * 1000 }), page.click(navigate)]);
        await page.waitForFunction((state) => document.documentElement.dataset.viloState === state,
            { timeout: timeout * 1000, polling: 50 }, until);
    }
    const wall = (Date.now() - loaded) / 1000;
    if (storageFull) {
        const { usage } = await page.evaluate(() => navigator.storage.estimate());
        const cdp = await page.createCDPSession();
        await cdp.send('Storage.overrideQuotaForOrigin', { origin: new URL(page.url()).origin, quotaSize: usage });
    }
    if (cached) {
        await page.waitForFunction(() => window.vilo.offline?.ready === true,
            { timeout: timeout * 1000, polling: 50 });
    }
    for (const [name, file] of cacheFiles) {
        const bytes = await page.evaluate(async (n) => {
            const response = await caches.match(new URL(n, document.baseURI).href);
            return response ? [...new Uint8Array(await response.arrayBuffer())] : null;
        }, name);
        if (bytes === null) throw new Error(`${name} is not in the service worker's cache`);
        await writeFile(file, Buffer.from(bytes));
    }
    for (const file of drops) {
        const name = file.replace(/^.*\//, '');
        const bytes = [...await readFile(file)];
        await page.evaluate((n, b) => {
            const dataTransfer = new DataTransfer();
            dataTransfer.items.add(new File([new Uint8Array(b)], n));
            for (const type of ['dragenter', 'dragover', 'drop'])
                document.getElementById('screen').dispatchEvent(
                    new DragEvent(type, { dataTransfer, bubbles: true, cancelable: true }));
        }, name, bytes);
    }
    if (uploads.length + drops.length > 0) {
        // A file of another kind than the program reads is imported as a picture of its name:
        // its plane files and palette file are there once the palette file is.
        const names = [...uploads, ...drops].map((f) => f.replace(/^.*\//, ''))
            .map((n) => [n, /\.(B1|R1|G1|E1|ALG|HAI)$/i.test(n) ? n : `${n.replace(/\.[^.]*$/, '')}.ALG`]);
        if (uploads.length > 0) await (await page.$('#open-files')).uploadFile(...uploads);
        // A name the drive refuses, or an image imported under another name, is named in the
        // status line instead.
        await page.waitForFunction(async (want) => {
            const have = new Set((await window.vilo.drive.list()).map((f) => f.name));
            const status = document.getElementById('status').textContent;
            return want.every(([file, n]) => have.has(n) || status.includes(file));
        }, { timeout: timeout * 1000, polling: 50 }, names);
    }
    if (actions !== null) {
        const lines = (await readFile(actions, 'utf8')).split('\n')
            .filter((l) => l.trim() !== '' && !l.startsWith('#'));
        let from = null;
        for (const gesture of gestures(lines)) {
            if (gesture.touch) {
                await touch(page, gesture, from);
                from = gesture.at;
            } else {
                await play(page, gesture.lines);
            }
        }
    }
    if (until === 'start') {
        await page.screenshot({ path: out });
    } else {
        const shot = await page.evaluate(() => window.vilo.screenshot());
        await writeFile(out, Buffer.from(shot.replace(/^data:image\/png;base64,/, ''), 'base64'));
    }
    for (const [name, file] of saved) {
        // The panel lists a file the program wrote once the browser has stored it: its link is
        // awaited until it gives what the drive holds.
        await page.waitForFunction(async (n) => {
            const link = [...document.querySelectorAll('#drive-files li')]
                .find((li) => li.dataset.name === n)?.querySelector('a');
            const kept = await window.vilo.drive.read(n);
            if (!link || kept === null) return false;
            try {
                const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
                return bytes.length === kept.length && bytes.every((b, i) => b === kept[i]);
            } catch {
                return false; // the link was replaced as it was read
            }
        }, { timeout: timeout * 1000, polling: 50 }, name).catch(() => {});
        const bytes = await page.evaluate(async (n) => {
            const link = [...document.querySelectorAll('#drive-files li')]
                .find((li) => li.dataset.name === n)?.querySelector('a');
            if (!link) return null;
            return [...new Uint8Array(await (await fetch(link.href)).arrayBuffer())];
        }, name);
        if (bytes === null) throw new Error(`no download link for ${name} on the page's drive`);
        await writeFile(file, Buffer.from(bytes));
    }
    if (shareOut !== null) {
        await page.waitForFunction(() => !document.querySelector('#files button[data-role=share]').disabled,
            { timeout: timeout * 1000, polling: 50 });
        await page.click('#files button[data-role=share]');
        await page.waitForFunction(() => window.vilo.drive.shareUrl() !== null,
            { timeout: timeout * 1000, polling: 50 });
        await writeFile(shareOut, await page.evaluate(() => window.vilo.drive.shareUrl()) + '\n');
    }
    if (windowShot) await page.screenshot({ path: windowShot });
    const measured = await page.evaluate(async () => ({
        build: window.vilo.build, status: window.vilo.status,
        firstFrameMs: window.vilo.firstFrame(), isolated: self.crossOriginIsolated,
        framesDrawn: window.vilo.framesDrawn,
        runMs: window.vilo.firstTimes.waiting - window.vilo.firstTimes.running,
        // From the first frame that is not all black to the first wait: what a recording of the
        // run lasts.
        litToWaitMs: window.vilo.firstTimes.waiting - window.vilo.firstLit(),
        drive: (await window.vilo.drive?.list())?.map((f) => f.name) ?? null,
        offline: window.vilo.offline?.controlled ?? null,
    }));
    if (installable) {
        const cdp = await page.createCDPSession();
        const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
        measured.installabilityErrors = installabilityErrors.map((e) => e.errorId);
    }
    process.stdout.write(JSON.stringify({ ...measured, wallSeconds: wall }) + '\n');
} catch (e) {
    process.stderr.write(`page_shot: ${e}\n`);
    status = 1;
} finally {
    await browser.close();
}
process.exit(status);
