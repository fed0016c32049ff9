#!/usr/bin/env node
// Two pages of the site in one browser share drive A:: files opened on the first reach the
// second's running program, which then plays the input lines of ACTIONS (as vilo.send hands
// them on, each when the program waits again); its screenshot is saved to OUT.png. And a file
// removed on the first is gone from the second's list.
//   page_tabs.mjs URL ACTIONS OUT.png FILE...
import { readFile, writeFile } from 'node:fs/promises';
import process from 'node:process';
import { launchChromium } from './chromium.mjs';

const [url, actions, out, ...files] = process.argv.slice(2);
const browser = await launchChromium();
const timeout = 60000;
const waiting = (page) => page.waitForFunction(
    () => document.documentElement.dataset.viloState === 'waiting', { timeout, polling: 50 });
const listed = (page) => page.$$eval('#drive-files li', (items) => items.map((i) => i.dataset.name));
let status = 0;
try {
    const first = await browser.newPage();
    await first.goto(url);
    await waiting(first);
    const second = await browser.newPage();
    second.on('pageerror', (e) => process.stderr.write(`page error: ${e}\n`));
    await second.goto(url);
    await waiting(second);

    await first.bringToFront();
    await (await first.$('#open-files')).uploadFile(...files);
    const names = files.map((f) => f.replace(/^.*\//, ''));
    await second.waitForFunction((want) => {
        const have = [...document.querySelectorAll('#drive-files li')].map((i) => i.dataset.name);
        return want.every((n) => have.includes(n));
    }, { timeout, polling: 50 }, names);

    await second.bringToFront();
    const lines = (await readFile(actions, 'utf8')).split('\n')
        .filter((l) => l.trim() !== '' && !l.startsWith('#'));
    for (const line of lines) {
        const before = await second.evaluate(() => window.vilo.waits);
        await second.evaluate((l) => window.vilo.send(l), line.trim());
        await second.waitForFunction((n) => window.vilo.waits > n, { timeout, polling: 10 }, before);
    }
    const shot = await second.evaluate(() => window.vilo.screenshot());
    await writeFile(out, Buffer.from(shot.replace(/^data:image\/png;base64,/, ''), 'base64'));

    await first.bringToFront();
    await first.$$eval('#drive-files li', (items, n) => items.find((i) => i.dataset.name === n)
        .querySelector('button[data-role=remove]').click(), names[0]);
    await second.waitForFunction((n) => ![...document.querySelectorAll('#drive-files li')]
        .some((i) => i.dataset.name === n), { timeout, polling: 50 }, names[0]);
    process.stdout.write(JSON.stringify({ second: await listed(second) }) + '\n');
} catch (e) {
    process.stderr.write(`page_tabs: ${e}\n`);
    status = 1;
} finally {
    await browser.close();
}
process.exit(status);
