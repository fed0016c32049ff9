// Debian's chromium, headless, through puppeteer-core, as every page tool starts it
// ($CHROMIUM names another binary). `userDataDir` keeps the browser's profile there.
import process from 'node:process';
import puppeteer from 'puppeteer-core';

export function launchChromium({ userDataDir } = {}) {
    return puppeteer.launch({
        executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
        headless: true,
        userDataDir,
        args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
    });
}
