// What the page's tables of checks share (page_checks.mjs, page_faults.mjs, page_thumbs.mjs,
// page_resume.mjs): their command line, the failures they gather, an editor's page, and the run
// of their checks.
//   TOOL URL [--only NAME] [--build worker|single]
import process from 'node:process';

// The page's address, the one check to run (null: all) and the build the page must run
// (worker, single or null: either).
export function checkOptions(argv) {
    const [base, ...rest] = argv;
    let only = null;
    let build = null;
    for (let i = 0; i < rest.length; ++i) {
        if (rest[i] === '--only') only = rest[++i];
        else if (rest[i] === '--build') build = rest[++i];
    }
    return { base, only, build };
}

// A page of the editor (`base?editor&seed=1`) in a browser context of its own (or `context`),
// once its run waits for input. Its page errors and a build other than `build` fail `check`.
// `before(page)` runs before the page loads.
export async function editorPage({ browser, base, build, check, context = null, viewport = null,
    timeout = 30000, before = null }) {
    const own = context ?? await browser.createBrowserContext();
    const page = await own.newPage();
    await page.setBypassServiceWorker(true);
    if (viewport !== null) await page.setViewport(viewport);
    await before?.(page);
    page.on('pageerror', (e) => fail(check, `page error: ${e}`));
    await page.goto(`${base}?editor&seed=1`);
    await page.waitForFunction(() => document.documentElement.dataset.viloState === 'waiting',
        { timeout, polling: 20 });
    const running = await page.evaluate(() => window.vilo.build);
    if (build !== null && running !== build) fail(check, `the page runs the ${running} build, not ${build}`);
    return page;
}

const failures = [];
// A check that went wrong: what was wanted, what came.
export const fail = (check, what) => failures.push(`${check}: ${what}`);

// Runs each check of the table (or the one asked for), closes the browser, prints each failure
// and exits 1 if there was any.
export async function runChecks(browser, checks, only) {
    // A check asked for by a name the table lacks would run nothing and pass.
    if (only !== null && !(only in checks))
        fail('checks', `no check named ${only} (there are ${Object.keys(checks).join(', ')})`);
    try {
        for (const [name, check] of Object.entries(checks)) {
            if (only !== null && name !== only) continue;
            await check().catch((e) => fail(name, String(e)));
        }
    } finally {
        await browser.close();
    }
    for (const f of failures) process.stderr.write(`${f}\n`);
    process.exit(failures.length === 0 ? 0 : 1);
}
