// The page's input lines (web/site/input_pacer.js) into the input ring (input_ring.js), under
// node: each case sends lines while the program takes none, then lets it take them all; the
// lines it takes, in order, against the case's. No line is dropped; moves that pile up while the
// ring is full are merged; keys and buttons never are.
//   node input_pacer_test.mjs SITE_DIR
import assert from 'node:assert/strict';
import process from 'node:process';

const site = process.argv[2];
const { InputPacer } = await import(`${site}/input_pacer.js`);
const { InputRing } = await import(`${site}/input_ring.js`);

// Enough key lines to fill the ring (64 KiB) and more.
const keys = (n) => Array.from({ length: n }, (_, i) => `key ${i % 2 ? 'F1' : 'ESC'}`);
const full = keys(10000);
const cases = [
    ['lines past a full ring', full, full],
    ['moves while the ring is full merge', [...full, 'move 1 1', 'move 2 2', 'move 3 3', 'text A',
        'move 4 4', 'move 5 5'], [...full, 'move 3 3', 'text A', 'move 5 5']],
    ['a button between moves stays', [...full, 'move 1 1', 'move 2 2; press left', 'move 3 3',
        'release left', 'move 4 4'], [...full, 'move 1 1', 'move 2 2; press left', 'move 3 3',
        'release left', 'move 4 4']],
    ['moves with room in the ring all go', ['move 1 1', 'move 2 2', 'key F1'],
        ['move 1 1', 'move 2 2', 'key F1']],
];
let failed = 0;
for (const [what, sent, want] of cases) {
    const ring = InputRing.make(false);
    let again = null; // the pacer's retry, run by the test when the program has taken input
    const pacer = new InputPacer((line) => ring.write(line), (retry) => { again = retry; });
    for (const line of sent) pacer.send(line);
    // The program takes input: all the ring holds, then the pacer's waiting lines, until none is left.
    const taken = [];
    const buffer = new Uint8Array(4096);
    const decoder = new TextDecoder();
    let text = '';
    for (let rounds = 0; rounds < 1000; ++rounds) {
        for (let n; (n = ring.read(buffer)) > 0;) text += decoder.decode(buffer.subarray(0, n), { stream: true });
        if (again === null) break;
        const retry = again;
        again = null;
        retry();
    }
    taken.push(...text.split('\n').slice(0, -1));
    try {
        assert.equal(taken.length, want.length, 'the count of lines');
        assert.deepEqual(taken, want);
        console.log(`ok: ${what}`);
    } catch (e) {
        console.log(`FAILED: ${what}: ${e.message.split('\n')[0]}`);
        ++failed;
    }
}
process.exit(failed ? 1 : 0);
