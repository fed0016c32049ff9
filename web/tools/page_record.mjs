#!/usr/bin/env node
// Opens a page in Debian's chromium, headless, and saves the clip it records, vilo.recording(),
// to OUT.gif; prints what it saw as JSON.
//   page_record.mjs URL OUT.gif [--press LINE...] [--timeout SECONDS]
// Without --press: the page records the whole run (?record in URL); the clip is taken once the
// run has ended. With --press: once the program waits for input, the key bar's Record control
// ([data-action=record]) is pressed, the lines (the input tape's language, through vilo.send)
// are played, each when the program waits again, and the control is pressed again; the clip is
// taken once the page offers it. The JSON says what the control said while it recorded
// (pressed, title), whether a download link was offered, and the clip's size.
import { writeFile } from 'node:fs/promises';
import process from 'node:process';
import { launchChromium } from './chromium.mjs';

const [url, out, ...rest] = process.argv.slice(2);
let timeout = 60;
let lines = null;
for (let i = 0; i < rest.length; ++i) {
    if (rest[i] === '--timeout') timeout = Number(rest[++i]);
    else if (rest[i] === '--press') lines = rest.slice(i + 1).filter((l) => l !== '--timeout');
    if (rest[i] === '--press') break;
}
if (!url || !out) {
    process.stderr.write('usage: page_record.mjs URL OUT.gif [--press LINE...] [--timeout SECONDS]\n');
    process.exit(2);
}
const wait = { timeout: timeout * 1000, polling: 10 };
const browser = await launchChromium();
const seen = {};
try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1400, height: 900 });
    page.on('console', (m) => process.stderr.write(`console: ${m.text()}\n`));
    page.on('pageerror', (e) => process.stderr.write(`page error: ${e.message}\n`));
    await page.goto(url);
    const control = '[data-action=record]';
    if (lines === null) {
        await page.waitForFunction(() => document.documentElement.dataset.viloState === 'ended', wait);
    } else {
        await page.waitForFunction(() => document.documentElement.dataset.viloState === 'waiting', wait);
        await page.click(control);
        for (const line of lines) {
            const waits = await page.evaluate(() => window.vilo.waits);
            await page.evaluate((l) => window.vilo.send(l), line);
            await page.waitForFunction((n) => window.vilo.waits > n, wait, waits);
        }
        Object.assign(seen, await page.$eval(control, (b) => ({
            pressed: b.getAttribute('aria-pressed'), title: b.title,
        })));
        await page.click(control);
        seen.after = await page.$eval(control, (b) => b.getAttribute('aria-pressed'));
        await page.waitForFunction(() => window.vilo.recording() !== null, wait);
    }
    const bytes = await page.evaluate(() => Array.from(window.vilo.recording() ?? []));
    seen.build = await page.evaluate(() => window.vilo.build);
    seen.download = await page.evaluate(() =>
        document.querySelector('[data-action=record-download]')?.getAttribute('download') ?? null);
    seen.size = bytes.length;
    if (bytes.length === 0) throw new Error('the page gave no clip');
    await writeFile(out, Uint8Array.from(bytes));
    process.stdout.write(`${JSON.stringify(seen)}\n`);
} catch (e) {
    process.stderr.write(`page_record: ${e.message}\n`);
    process.exitCode = 1;
} finally {
    await browser.close();
}
