// What the page's tables of checks share (page_checks.mjs, page_faults.mjs): their command line,
// the failures they gather, and the run of their checks.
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
