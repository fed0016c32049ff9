#!/usr/bin/env node
// The drive's scene thumbnails in headless chromium (puppeteer-core), a table of cases, each in
// a browser context of its own (an empty drive): scenes opened onto drive A: and the thumbnail
// each gets, or the reason it has none. The thumbnail of SHOW.HAI (the bytes of
// samples/demo1.hai) is written to OUT_DIR/SHOW.png, for page_thumbs.sh to compare with the
// native screenshot.
// Prints each failure (what was wanted, what came) and exits 1 if there was any.
//   page_thumbs.mjs URL SOURCE_DIR OUT_DIR [--only NAME] [--build worker|single]
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import process from 'node:process';
import { checkOptions, editorPage as openEditor, fail, runChecks } from './checks.mjs';
import { launchChromium } from './chromium.mjs';

const [base, source, outDir, ...rest] = process.argv.slice(2);
const { only, build } = checkOptions([base, ...rest]);
const timeout = 30000;
// A thumbnail takes well under a second: a case that waits longer has failed.
const thumbnailTimeout = 15000;
const scene = await readFile(path.join(source, 'samples', 'demo1.hai'));
const text = (s) => new TextEncoder().encode(s.replaceAll('\n', '\r\n'));
// The scene with its picture line naming `picture` instead.
const sceneOver = (picture) => text(scene.toString('latin1').replace(/\r/g, '')
    .replace(/^F,.*$/m, `F,${picture}`));

const browser = await launchChromium();

// A page of the editor in a browser context of its own, once its run waits for input.
const editorPage = (check) => openEditor({ browser, base, build, check, timeout });
// `act(page)` on a page of its own, closed after it.
async function onePage(check, act) {
    const page = await editorPage(check);
    try {
        await act(page);
    } finally {
        await page.browserContext().close();
    }
}
const waiting = (page) => page.waitForFunction(
    () => document.documentElement.dataset.viloState === 'waiting', { timeout, polling: 20 });
// Files as if opened from disk ([name, bytes]).
const open = (page, files) => page.evaluate(async (list) => {
    await window.vilo.drive.take(list.map(([n, b]) => new File([new Uint8Array(b)], n)));
}, files.map(([n, b]) => [n, [...b]]));
// The thumbnail of `name` as the automation gives it: PNG bytes, or null; an error when it has
// not come within the timeout.
const thumbnail = async (page, name) => {
    const url = await page.evaluate((n, ms) => Promise.race([window.vilo.drive.thumbnail(n),
        new Promise((_, reject) => setTimeout(() => reject(new Error(`no thumbnail of ${n} within ${ms} ms`)), ms))]),
    name, thumbnailTimeout);
    return url === null ? null : Buffer.from(url.replace(/^data:image\/png;base64,/, ''), 'base64');
};
// What the list shows of `name`'s thumbnail, once made: the image's alt text and size, or the
// box's text and title.
const shown = (page, name) => page.waitForFunction((n) => {
    const box = document.querySelector(`#drive-files li[data-name="${n}"] .thumb:not(.making)`);
    if (box === null) return null;
    const image = box.querySelector('img');
    if (image !== null && !image.complete) return null;
    return {
        alt: image?.alt ?? null, width: image?.naturalWidth ?? 0, height: image?.naturalHeight ?? 0,
        text: box.textContent, title: box.title,
    };
}, { timeout: thumbnailTimeout, polling: 20 }, name).then((handle) => handle.jsonValue());

const samplePlanes = ['B1', 'R1', 'G1', 'E1', 'ALG'];
const headPlanes = async () => Promise.all(samplePlanes.map(async (p) =>
    [`MINE.${p}`, await readFile(path.join(source, 'assets', 'samples', `HEAD.${p}`))]));

// Each case: the files opened, then each scene's wanted thumbnail: 'SHOW' (the same PNG as
// SHOW.HAI's) or a reason's words (no thumbnail, and the box says them).
const cases = [
    ['a scene that plays', async () => [['SHOW.HAI', scene]], [['SHOW.HAI', 'SHOW']]],
    ['a picture missing', async () => [['SHOW.HAI', scene], ['MISS.HAI', sceneOver('NOPE')]],
        [['SHOW.HAI', 'SHOW'], ['MISS.HAI', 'NOPE.E1: not found']]],
    ['a line the program skips', async () => [['SHOW.HAI', scene],
        ['BAD.HAI', text('F,A:HEAD\nQ,1,2\n')]],
        [['SHOW.HAI', 'SHOW'], ['BAD.HAI', 'BAD.HAI:2: A line of the script is wrong']]],
    // Every drive is drive A:, as in the page's run.
    ['a picture on drive B:', async () => [['SHOW.HAI', scene], ['ONB.HAI', sceneOver('B:HEAD')]],
        [['SHOW.HAI', 'SHOW'], ['ONB.HAI', 'SHOW']]],
    // The user's own picture reaches the run: the head's planes under another name.
    ['a picture of the drive', async () => [['SHOW.HAI', scene], ...await headPlanes(),
        ['OWN.HAI', sceneOver('MINE')]], [['SHOW.HAI', 'SHOW'], ['OWN.HAI', 'SHOW']]],
];

const checks = {
    async scenes() {
        for (const [what, files, wanted] of cases) {
            await onePage('scenes', async (page) => {
                await open(page, await files());
                const show = await thumbnail(page, 'SHOW.HAI');
                if (show === null) throw new Error('SHOW.HAI has no thumbnail');
                await writeFile(path.join(outDir, 'SHOW.png'), show);
                for (const [name, want] of wanted) {
                    const got = await thumbnail(page, name);
                    const box = await shown(page, name);
                    if (want === 'SHOW') {
                        if (got === null || !got.equals(show)) fail('scenes', `${what}: ${name}'s thumbnail is not SHOW.HAI's`);
                        if (box.alt === null || !box.alt.includes(name) || box.width !== 640 || box.height !== 400)
                            fail('scenes', `${what}: ${name}'s list shows ${JSON.stringify(box)}, not its 640 x 400 screen with alt text naming it`);
                        continue;
                    }
                    if (got !== null) fail('scenes', `${what}: ${name} has a thumbnail`);
                    if (box.alt !== null || !box.text.includes(want) || !box.title.includes(want) ||
                        /\/(A|out|page)\//.test(box.title))
                        fail('scenes', `${what}: ${name}'s box shows ${JSON.stringify(box)}, not "${want}" without the run's paths`);
                }
            }).catch((e) => fail('scenes', `${what}: ${e}`));
        }
    },
    // A scene opened again with other bytes is played again: its old thumbnail is not kept for
    // it, and its first bytes give the first thumbnail back.
    again: () => onePage('again', async (page) => {
        await open(page, [['SHOW.HAI', scene]]);
        const first = await thumbnail(page, 'SHOW.HAI');
        await open(page, [['SHOW.HAI', sceneOver('NOPE')]]);
        const failed = await thumbnail(page, 'SHOW.HAI');
        const box = await shown(page, 'SHOW.HAI');
        await open(page, [['SHOW.HAI', scene]]);
        const back = await thumbnail(page, 'SHOW.HAI');
        if (first === null || failed !== null || !box.text.includes('NOPE') || back === null || !back.equals(first))
            fail('again', `the thumbnails were ${[first, failed, back].map((t) => t?.length ?? null)} bytes, the box ${JSON.stringify(box)}`);
    }),
    // A later visit: the scene kept on the drive gets its thumbnail while the page's run goes on
    // to wait for input.
    visit: () => onePage('visit', async (page) => {
        await open(page, [['SHOW.HAI', scene]]);
        const first = await thumbnail(page, 'SHOW.HAI');
        await page.reload();
        await waiting(page);
        const box = await shown(page, 'SHOW.HAI');
        const again = await thumbnail(page, 'SHOW.HAI');
        const state = await page.evaluate(() => document.documentElement.dataset.viloState);
        if (first === null || again === null || !again.equals(first) || box.width !== 640 || state !== 'waiting')
            fail('visit', `the thumbnails were ${[first, again].map((t) => t?.length ?? null)} bytes, the box ${JSON.stringify(box)}, the run ${state}`);
    }),
    // A name that is no scene on the drive has no thumbnail to wait for.
    missing: () => onePage('missing', async (page) => {
        const answer = await page.evaluate(() => window.vilo.drive.thumbnail('NONE.HAI')
            .then(() => 'resolved', (e) => `rejected: ${e.message}`));
        if (answer !== 'rejected: NONE.HAI is no scene on drive A:') fail('missing', `NONE.HAI's thumbnail ${answer}`);
    }),
};

await runChecks(browser, checks, only);
