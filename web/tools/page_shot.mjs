#!/usr/bin/env node
// Opens a page in Debian's chromium, headless, through puppeteer-core; waits until the program
// ends (dataset.viloState 'ended') or waits for input ('waiting'); saves vilo.screenshot() (the
// canvas) to a PNG and prints what the page measured as JSON.
//   page_shot.mjs URL OUT.png [--until ended|waiting] [--window WINDOW.png] [--timeout SECONDS]
import { writeFile } from 'node:fs/promises';
import process from 'node:process';
import puppeteer from 'puppeteer-core';

const [url, out, ...rest] = process.argv.slice(2);
let until = 'ended';
let windowShot = null;
let timeout = 50;
for (let i = 0; i < rest.length; ++i) {
    if (rest[i] === '--until') until = rest[++i];
    else if (rest[i] === '--window') windowShot = rest[++i];
    else if (rest[i] === '--timeout') timeout = Number(rest[++i]);
}
const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
});
let status = 0;
try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1400, height: 900 });
    page.on('console', (m) => process.stderr.write(`page: ${m.text()}\n`));
    page.on('pageerror', (e) => process.stderr.write(`page error: ${e}\n`));
    const loaded = Date.now();
    await page.goto(url);
    await page.waitForFunction((state) => document.documentElement.dataset.viloState === state,
        { timeout: timeout * 1000, polling: 50 }, until);
    const wall = (Date.now() - loaded) / 1000;
    const shot = await page.evaluate(() => window.vilo.screenshot());
    await writeFile(out, Buffer.from(shot.replace(/^data:image\/png;base64,/, ''), 'base64'));
    if (windowShot) await page.screenshot({ path: windowShot });
    const measured = await page.evaluate(() => ({
        build: window.vilo.build, status: window.vilo.status,
        firstFrameMs: window.vilo.firstFrame(), isolated: self.crossOriginIsolated,
        runMs: window.vilo.firstTimes.waiting - window.vilo.firstTimes.running,
    }));
    process.stdout.write(JSON.stringify({ ...measured, wallSeconds: wall }) + '\n');
} catch (e) {
    process.stderr.write(`page_shot: ${e}\n`);
    status = 1;
} finally {
    await browser.close();
}
process.exit(status);
