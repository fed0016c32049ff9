#!/usr/bin/env node
// A small static server for the site: `serve.mjs [--port N] [--no-isolation] FOLDER`. It sends
// the cross-origin isolation headers (Cross-Origin-Opener-Policy: same-origin and
// Cross-Origin-Embedder-Policy: require-corp), which give the page SharedArrayBuffer and so its
// worker build; --no-isolation leaves them out, as most static hosts do (the single-thread
// build). Prints "serving http://127.0.0.1:PORT/" once it listens (port 0 picks a free one).
// A path whose escapes decode to no text is answered 400, and the server goes on.
import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';
import process from 'node:process';

const types = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8', '.json': 'application/json', '.wasm': 'application/wasm',
    '.png': 'image/png', '.hai': 'application/octet-stream', '.webmanifest': 'application/manifest+json',
};

let port = 8098;
let isolation = true;
let folder = null;
const args = process.argv.slice(2);
for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--port') port = Number(args[++i]);
    else if (args[i] === '--no-isolation') isolation = false;
    else folder = args[i];
}
if (folder === null || !Number.isInteger(port)) {
    process.stderr.write('usage: serve.mjs [--port N] [--no-isolation] FOLDER\n');
    process.exit(2);
}
const top = resolve(folder);

const server = createServer(async (request, response) => {
    const headers = { 'Cache-Control': 'no-cache' };
    if (isolation) {
        headers['Cross-Origin-Opener-Policy'] = 'same-origin';
        headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
    }
    let path;
    try {
        path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
        response.writeHead(400, headers).end('bad request\n');
        return;
    }
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(top, path));
    if (file !== top && !file.startsWith(top + sep)) {
        response.writeHead(403, headers).end();
        return;
    }
    try {
        const info = await stat(file);
        if (!info.isFile()) throw new Error('not a file');
        headers['Content-Type'] = types[extname(file)] ?? 'application/octet-stream';
        headers['Content-Length'] = info.size;
        response.writeHead(200, headers);
        if (request.method === 'HEAD') response.end();
        else createReadStream(file).pipe(response);
    } catch {
        response.writeHead(404, headers).end('not found\n');
    }
});
server.listen(port, '127.0.0.1', () => {
    process.stdout.write(`serving http://127.0.0.1:${server.address().port}/\n`);
});
