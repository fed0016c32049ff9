// web/README.md's table of files against the folders it describes: every file of site/, tools/
// and import/ has a row, and every file a row names exists. Prints each file that breaks either,
// and exits 1 if one does.
//   node readme_files.mjs WEB_DIR
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import process from 'node:process';

const web = process.argv[2];
if (!web) {
    process.stderr.write('usage: readme_files.mjs WEB_DIR\n');
    process.exit(2);
}
const folders = ['site', 'tools', 'import'];

// The table whose head is `| File | ...`: the code spans of each row's first cell.
const lines = readFileSync(join(web, 'README.md'), 'utf8').split('\n');
const head = lines.findIndex((line) => /^\|\s*File\s*\|/.test(line));
const named = new Set();
for (let i = head + 2; head >= 0 && i < lines.length && lines[i].startsWith('|'); ++i) {
    const cell = lines[i].split('|')[1];
    for (const [, path] of cell.matchAll(/`([^`]+)`/g)) named.add(path);
}
if (named.size === 0) {
    console.log(`FAIL: ${web}/README.md has no table of files (a table headed | File |)`);
    process.exit(1);
}

const problems = [];
for (const folder of folders) {
    const dir = join(web, folder);
    if (!existsSync(dir)) continue;
    for (const name of readdirSync(dir).sort()) {
        if (!named.has(`${folder}/${name}`))
            problems.push(`${folder}/${name}: in ${web}/${folder} but not in README.md's table`);
    }
}
for (const path of named) {
    if (!existsSync(join(web, path)))
        problems.push(`${path}: in README.md's table but there is no ${web}/${path}`);
}
for (const problem of problems) console.log(`FAIL: ${problem}`);
if (problems.length > 0) process.exit(1);
console.log(`${named.size} files in README.md's table, every one there and every file of ${folders.join(', ')} in it`);
