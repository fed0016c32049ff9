// The drive's thumbnails (thumbnails.js): a hair scene played headless, one at a time, as
// `vilo --headless --screenshot` plays it, and the PNG it writes handed back. The run's file
// system is drive A: in /A (the bundled samples with the user's files over them) and the folder
// /out for the screenshot. No page is attached: a call to the page's imports is an error.
//
// A message {id, args, name, files} asks for the scene /A/NAME played with the command line
// `args` (its --screenshot names /out/NAME.png); `files` are the user's files [{name, data}].
// The answer is {id, png, errors}: the PNG's bytes (null when none was written) and what the
// program wrote to its standard error.
import { Drive, compileModule } from './machine.js';
import { Directory, File, OpenFile, ConsoleStdout, WASI, WASIProcExit } from './wasi_shim/index.js';

const base = new URL('./', self.location.href);

// The bundled samples' bytes, by name.
async function samples() {
    const list = await (await fetch(new URL('files.json', base))).json();
    return Promise.all((list.A ?? []).map(async (name) => {
        const response = await fetch(new URL(`A/${name}`, base));
        return [name, new Uint8Array(await response.arrayBuffer())];
    }));
}

const ready = Promise.all([compileModule(new URL('vilo.wasm', base), () => {}), samples()]);

// The page's imports of a run with no page: the program asks whether one is attached, and
// calls nothing else of it.
const noPage = new Proxy({ attached: () => 0, now: () => performance.now() }, {
    get: (target, name) => target[name] ?? (() => {
        throw new Error(`vilo_page.${String(name)} called with no page`);
    }),
});

async function play({ args, name, files }) {
    const [module, bundled] = await ready;
    // Each run has copies: what one run writes reaches no other.
    const drive = new Map(bundled.map(([n, data]) => [n, new File(data)]));
    for (const file of files) drive.set(file.name, new File(file.data));
    const out = new Directory([]);
    let errors = '';
    const decoder = new TextDecoder('utf-8');
    const wasi = new WASI(['vilo', ...args], [], [
        new OpenFile(new File([])),
        new ConsoleStdout(() => {}),
        new ConsoleStdout((bytes) => { errors += decoder.decode(bytes, { stream: true }); }),
        new Drive('/', [['A', new Directory(drive)], ['out', out]]),
    ], { debug: false });
    const instance = await WebAssembly.instantiate(module, {
        wasi_snapshot_preview1: wasi.wasiImport, vilo_page: noPage,
        vilo_files: { mode: () => -1, chmod: () => -1 },
    });
    let status;
    try {
        status = wasi.start(instance);
    } catch (e) {
        if (!(e instanceof WASIProcExit)) throw e;
        status = e.code;
    }
    const shot = out.contents.get(`${name}.png`);
    return { png: shot?.data.slice() ?? null, errors, status };
}

// One scene at a time: each message waits for the one before.
let queue = Promise.resolve();
self.onmessage = ({ data }) => {
    queue = queue.then(async () => {
        try {
            const answer = await play(data);
            const transfer = answer.png === null ? [] : [answer.png.buffer];
            self.postMessage({ id: data.id, ...answer }, transfer);
        } catch (e) {
            self.postMessage({ id: data.id, png: null, errors: `vilo: ${e?.message ?? e}\n`, status: -1 });
        }
    });
};
