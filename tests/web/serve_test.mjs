// The test server (web/tools/serve.mjs) against a table of request paths: each answers with its
// status, and the server goes on answering after every one of them.
//   node serve_test.mjs SOURCE_DIR
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import process from 'node:process';

const source = process.argv[2];
const folder = mkdtempSync(join(tmpdir(), 'serve-test-'));
writeFileSync(join(folder, 'index.html'), 'index\n');
mkdirSync(join(folder, 'A'));
writeFileSync(join(folder, 'A', 'HEAD.B1'), 'plane\n');

const server = spawn(process.execPath, [join(source, 'web/tools/serve.mjs'), '--port', '0', folder],
    { stdio: ['ignore', 'pipe', 'inherit'] });
const address = await new Promise((found, failed) => {
    let out = '';
    server.stdout.on('data', (chunk) => {
        out += chunk;
        const match = /^serving (\S+)/m.exec(out);
        if (match) found(new URL(match[1]));
    });
    server.on('exit', (status) => failed(new Error(`the server ended with status ${status}`)));
});

// One request with the path exactly as given (no URL parser in between): its status and body.
const get = (path) => new Promise((done, failed) => {
    const sent = request({ host: address.hostname, port: address.port, path, method: 'GET' }, (answer) => {
        let body = '';
        answer.on('data', (chunk) => { body += chunk; });
        answer.on('end', () => done({ status: answer.statusCode, body }));
    });
    sent.on('error', failed);
    sent.end();
});

const cases = [
    ['the index', '/', 200],
    ['a file', '/A/HEAD.B1', 200],
    ['a file by escapes', '/A/%48EAD.B1', 200],
    ['a file that is not there', '/A/GONE.B1', 404],
    ['a folder', '/A', 404],
    ['dot segments stay in the folder', '/../../etc/passwd', 404],
    ['out of the folder by escaped slashes', '/A%2F..%2F..%2F..%2Fetc%2Fpasswd', 403],
    ['an escape cut short', '/%E0%A4%A', 400],
    ['an escape of no hex digits', '/%zz', 400],
    ['bytes that are no UTF-8', '/%ff%fe', 400],
    ['a lone %', '/A/%', 400],
];
let failed = 0;
for (const [what, path, status] of cases) {
    try {
        assert.equal((await get(path)).status, status);
        // The server still answers after each case.
        assert.equal((await get('/A/HEAD.B1')).body, 'plane\n');
        console.log(`ok: ${what}`);
    } catch (error) {
        console.log(`FAILED: ${what} (${path}): ${error.message}`);
        ++failed;
    }
}
server.kill();
process.exit(failed ? 1 : 0);
