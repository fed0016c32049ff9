// The page's address as vilo's command line (web/site/share.js), under node: each case's query
// and fragment against the arguments, the files the run gets and the problems reported; which
// addresses choose a run and which are the start page; the addresses the page's choices lead to;
// and base64url both ways, a scene in standard base64 read, and the address Share makes, read
// back.
import assert from 'node:assert/strict';
import process from 'node:process';

const site = process.argv[2];
const { commandLine, fromBase64, optionsAddress, runChosen, sceneUrl, toBase64Url, picturesNotBundled,
    sceneFile, tapeFile } =
    await import(`${site}/share.js`);
// Every drive is the user's drive, /A.
const A = [...'ABCDEFGHIJKLMNOPQRSTUVWXYZ'].flatMap((d) => ['--drive', `${d}=/A`]);

const bytes = (text) => new TextEncoder().encode(text);
const b64 = (text) => toBase64Url(bytes(text));
const demo = ['demo1.hai', 'demo2.hai'];
const userNames = ['MINE.HAI', '-odd.hai'];
const cases = [
    ['the demo', '?demo', '', [...A, '--', 'demo1.hai', 'demo2.hai'], demo, 0],
    ['the demo after the options', '?seed=2&demo', '', [...A, '--seed', '2', '--', 'demo1.hai', 'demo2.hai'], demo, 0],
    ['nothing: no scripts (the page shows the start instead)', '', '', [...A], [], 0],
    ['the demo driven by a tape', '?demo', `#tape=${b64('key ESC\n')}`,
        [...A, '--input', `/page/${tapeFile}`, '--', 'demo1.hai', 'demo2.hai'], [tapeFile, ...demo], 0],
    ['the editor asked for with the demo', '?demo&editor', '', [...A], [], 0],
    ['a scene with the demo: the scene', '?demo', `#scene=${b64('M,1\n')}`, [...A, '--', sceneFile], [sceneFile], 0],
    ['the options a page passes on', '?demo&seed=1&pace=off&legend=off&near-heap=2000&drive-free=A=100&no-mouse', '',
        [...A, '--seed', '1', '--pace', 'off', '--legend', 'off', '--near-heap', '2000',
            '--drive-free', 'A=100', '--no-mouse', '--', 'demo1.hai', 'demo2.hai'], demo, 0],
    ['options of no meaning in a page are not passed', '?demo&scale=3&record=x.gif&headless', '',
        [...A, '--', 'demo1.hai', 'demo2.hai'], demo, 0],
    ['the editor', '?editor&seed=1', '', [...A, '--seed', '1'], [], 0],
    ['a script of the drive', '?play=MINE.HAI', '', [...A, '--', 'MINE.HAI'], [], 0],
    ['a name that looks like an option', '?play=-odd.hai', '', [...A, '--', '-odd.hai'], [], 0],
    ['a script not on the drive', '?play=GONE.HAI', '', [...A], [], 1],
    ['a scene', '?seed=1', `#scene=${b64('F,A:HEAD\r\n')}`,
        [...A, '--seed', '1', '--', sceneFile], [sceneFile], 0],
    ['a tape: the editor with it', '', `#tape=${b64('key F10\nkey RETURN\n')}`,
        [...A, '--input', `/page/${tapeFile}`], [tapeFile], 0],
    ['a tape for a scene', '', `#scene=${b64('M,1\n')}&tape=${b64('key ESC\n')}`,
        [...A, '--input', `/page/${tapeFile}`, '--', sceneFile], [tapeFile, sceneFile], 0],
    ['a fragment that is no base64url', '', '#scene=a+b/c', [...A], [], 1],
    ['?play= with no name: the editor', '?play=', '', [...A], [], 1],
    ['both alphabets at once', '', '#scene=ab+_', [...A], [], 1],
    ['padding inside', '', '#scene=ab=c', [...A], [], 1],
    ['the last session resumed', '?resume', '', [...A, '--resume'], [], 0],
    ['the last session resumed, the options before', '?resume&seed=2', '', [...A, '--seed', '2', '--resume'], [], 0],
    ['the demo asked for with resume: resume', '?demo&resume', '', [...A, '--resume'], [], 0],
];
let failed = 0;
for (const [what, query, hash, args, files, problems] of cases) {
    const run = commandLine(new URLSearchParams(query), hash, { demo, userNames });
    try {
        assert.deepEqual(run.args, args);
        assert.deepEqual(run.pageFiles.map((f) => f.name), files);
        assert.equal(run.problems.length, problems, run.problems.join(' '));
        assert.equal(run.editor, !args.includes('--'), 'the editor is the run that names no script');
    } catch (e) {
        failed += 1;
        process.stdout.write(`${what} (${query}${hash}):\n${e.message}\n`);
    }
}

// Which addresses choose a run; the others are the start page.
for (const [query, hash, chosen] of [
    ['', '', false], ['?seed=1&pace=off', '', false], ['', '#', false], ['?seed=1', '#other=1', false],
    ['?demo', '', true], ['?seed=1&demo', '', true], ['?editor', '', true], ['?play=X.HAI', '', true],
    ['?play=', '', true], ['', `#scene=${b64('M,1\n')}`, true], ['', '#tape=', true],
    ['', '#scene=a+b/c', true], ['?demos', '', false], ['?resume', '', true], ['?seed=1&resume', '', true],
]) {
    if (runChosen(new URLSearchParams(query), hash) !== chosen) {
        failed += 1;
        process.stdout.write(`${query}${hash} ${chosen ? 'chooses a run' : 'is the start page'}, not the other\n`);
    }
}

// Where the page's choices lead: the query's options kept, what chose the run left out, the
// choice's word added (none: the start page).
for (const [search, hash, word, wanted] of [
    ['?demo&seed=3', '', null, '/vilo/?seed=3'],
    ['?demo&seed=3', '', 'editor', '/vilo/?seed=3&editor'],
    ['?seed=3&pace=off', '', 'demo', '/vilo/?seed=3&pace=off&demo'],
    ['', '', 'demo', '/vilo/?demo'],
    ['', '', 'editor', '/vilo/?editor'],
    ['?editor&play=X.HAI', `#scene=${b64('M,1\n')}`, null, '/vilo/'],
    ['?play=X.HAI&legend=off', '', 'demo', '/vilo/?legend=off&demo'],
    ['?resume&seed=3', '', null, '/vilo/?seed=3'],
    ['?seed=3', '', 'resume', '/vilo/?seed=3&resume'],
]) {
    const location = { search, hash, pathname: '/vilo/', origin: 'https://example.org' };
    const got = optionsAddress(location, word).toString();
    if (got !== `https://example.org${wanted}`) {
        failed += 1;
        process.stdout.write(`${search}${hash} with ${word}: ${got}, not ${wanted}\n`);
    }
}

// base64url: every byte value, the lengths that pad, and back.
for (const length of [0, 1, 2, 3, 4, 255, 256, 70000]) {
    const data = Uint8Array.from({ length }, (_, i) => (i * 37 + length) & 0xFF);
    const text = toBase64Url(data);
    const back = fromBase64(text);
    if (!/^[A-Za-z0-9_-]*$/.test(text) || back === null || back.length !== data.length ||
        back.some((b, i) => b !== data[i])) {
        failed += 1;
        process.stdout.write(`base64url of ${length} bytes: ${text.slice(0, 40)}\n`);
    }
}

// A fragment's scene in each form a link may carry: base64url, standard base64 padded or not,
// its characters %-escaped; each gives the scene's bytes.
const sceneBytes = bytes('; ~~~??? >>\r\nF,A:HEAD\r\n');
const standard = Buffer.from(sceneBytes).toString('base64');
for (const [what, text] of [['base64url', b64('; ~~~??? >>\r\nF,A:HEAD\r\n')],
    ['standard, padded', standard], ['standard, unpadded', standard.replace(/=+$/, '')],
    ['standard, %-escaped', encodeURIComponent(standard)]]) {
    const run = commandLine(new URLSearchParams(''), `#scene=${text}`, { demo, userNames });
    const got = run.pageFiles[0]?.data;
    if (!/[+/]/.test(standard) || !standard.endsWith('=') || run.problems.length > 0 ||
        got === undefined || Buffer.compare(Buffer.from(got), Buffer.from(sceneBytes)) !== 0) {
        failed += 1;
        process.stdout.write(`a scene in ${what} (${text}): ${run.problems.join(' ')} ${got}\n`);
    }
}

// The address Share makes plays the same bytes, keeps the options, drops what it ran.
const script = bytes('F,A:HEAD\r\nK,1,2,3,4\r\n');
const url = new URL(sceneUrl({ search: '?demo&editor&seed=1&play=X.HAI', pathname: '/vilo/', origin: 'https://example.org' }, script));
const back = commandLine(url.searchParams, url.hash, { demo, userNames });
try {
    assert.equal(url.origin + url.pathname, 'https://example.org/vilo/');
    assert.deepEqual(back.args, [...A, '--seed', '1', '--', sceneFile]);
    assert.deepEqual(back.pageFiles[0].data, script);
} catch (e) {
    failed += 1;
    process.stdout.write(`the shared address ${url}:\n${e.message}\n`);
}

// The pictures a shared scene names that are not bundled.
const samples = ['HEAD.ALG', 'HEAD.B1'];
for (const [text, missing] of [['F,A:HEAD\n', []], ['f, head \n', []], ['F,\\HEAD\n', []],
    ['F,CAT\nF,A:HEAD\n', ['CAT']], ['M,1\n', []]]) {
    const got = picturesNotBundled(bytes(text), samples);
    if (JSON.stringify(got) !== JSON.stringify(missing)) {
        failed += 1;
        process.stdout.write(`pictures not bundled in ${JSON.stringify(text)}: ${JSON.stringify(got)}, want ${JSON.stringify(missing)}\n`);
    }
}
process.exit(failed === 0 ? 0 : 1);
