// The program's run, shared by the worker build and the single-thread build: vilo.wasm under a
// WASI of JavaScript (browser_wasi_shim) with an in-memory file system — drive A: the sample
// pictures in /A, the demo's hair scripts in /demo — and the page's imports (vilo_page, which
// src/host/web_host.cpp describes). `report` takes the messages for the page: {type: 'frame',
// screen} and {type: 'shot', screen} (640 x 400 words 0x00RRGGBB, an ArrayBuffer: screen.js
// makes them ImageData's bytes), 'state', 'bell', 'pointer', 'stdout', 'stderr', 'exit',
// {type: 'legend', lines, tipLine, takesName} (the legend under the screen, and whether the line
// editor takes a name), {type: 'clip', bytes} (a GIF recorded, an ArrayBuffer), and drive A:'s changes ('file', 'removed': drive_sync.js). `drive` gives the user's files on A:, the
// page's mailbox for the files opened later, the files of a link (the scene or the tape a URL
// holds) in /page, and the editor sessions the page keeps. The run's state folder
// (XDG_STATE_HOME) is /state: the program keeps each editor session's input in
// /state/vilo/sessions, and the run reports its changes there as it does drive A:'s
// ('session', 'session-removed').
import { DriveSync, FolderWatch } from './drive_sync.js';
import { ConsoleStdout, Directory, File, OpenFile, PreopenDirectory, WASI, WASIProcExit }
    from './wasi_shim/index.js';
import { screenHeight, screenWidth } from './screen.js';

const allRights = (1n << 29n) - 1n;

// The run's state folder, and in it the folder of its editor sessions.
const stateHome = 'state';
const sessionsPath = ['vilo', 'sessions'];

// The program's module compiled, its download reported as it comes ({type: 'loading', loaded,
// total}: total is 0 when the server does not say the size). A module the server does not give
// (a status not ok) is an error that names it.
export async function compileModule(url, report) {
    const name = url.pathname.replace(/^.*\//, '');
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${name} could not be downloaded (HTTP ${response.status})`);
    const total = Number(response.headers.get('Content-Length') ?? 0);
    const parts = [];
    let loaded = 0;
    report({ type: 'loading', loaded, total });
    for (const reader = response.body.getReader(); ;) {
        const { done, value } = await reader.read();
        if (done) break;
        parts.push(value);
        loaded += value.length;
        report({ type: 'loading', loaded, total });
    }
    const bytes = new Uint8Array(loaded);
    let at = 0;
    for (const part of parts) {
        bytes.set(part, at);
        at += part.length;
    }
    report({ type: 'loading', loaded, total, compiling: true });
    try {
        return await WebAssembly.compile(bytes);
    } catch (e) {
        throw new Error(`${name} is not a module this browser runs (${e.message})`);
    }
}

// A run that could not start: the page is told why (the error's first line).
export function reportFailure(report, e) {
    const reason = String(e?.message ?? e).split('\n')[0];
    report({ type: 'stderr', text: `vilo: ${e}\n` });
    report({ type: 'failed', reason });
}

// A folder whose files the program may read and write: wasi-libc's access() looks at the rights
// the folder hands on, which the shim leaves empty.
export class Drive extends PreopenDirectory {
    fd_fdstat_get() {
        const answer = super.fd_fdstat_get();
        answer.fdstat.fs_rights_base = allRights;
        answer.fdstat.fs_rights_inherited = allRights;
        return answer;
    }
}

// The site's files (files.json lists them by folder) fetched into folders of the file system.
export async function fetchFiles(base) {
    const list = await (await fetch(new URL('files.json', base))).json();
    const folders = new Map();
    await Promise.all(Object.entries(list).map(async ([folder, names]) => {
        const entries = await Promise.all(names.map(async (name) => {
            const response = await fetch(new URL(`${folder}/${name}`, base));
            return [name, new File(new Uint8Array(await response.arrayBuffer()))];
        }));
        folders.set(folder, new Directory(entries));
    }));
    return folders;
}

// The WASI and the page's imports for one run. `ring` is the input; `sleep(ms)` how the run
// waits (Atomics.wait in the worker; a yield in the single-thread build); `resumable(buffer,
// size)` is told where the single-thread build may unwind the stack.
export function makeImports({ args, folders, ring, report, sleep, resumable, drive }) {
    const decoder = () => {
        const d = new TextDecoder('utf-8');
        return (bytes) => d.decode(bytes, { stream: true });
    };
    const out = decoder();
    const err = decoder();
    const given = drive?.pageFiles ?? [];
    const pageFiles = given.filter((f) => !f.onDrive).map(({ name, data }) => [name, new File(data)]);
    if (pageFiles.length > 0) folders.set('page', new Directory(pageFiles));
    const sync = new DriveSync(folders.get('A'), drive, report);
    for (const { name, data, from } of given.filter((f) => f.onDrive))
        sync.lend(name, data ?? folders.get(from).contents.get(name).data);
    // The sessions kept, lent to the run: so that --resume finds the newest, and the program
    // removes those past the few it keeps.
    const sessions = new Directory([]);
    folders.set(stateHome, sessionsPath.reduceRight((inner, name) => new Directory([[name, inner]]), sessions));
    const sessionSync = new FolderWatch(sessions, report, { file: 'session', removed: 'session-removed' });
    for (const { name, data } of drive?.sessions ?? []) sessionSync.lend(name, data);
    const look = () => {
        sync.look();
        sessionSync.look();
    };
    const root = new Drive('/', [...folders.entries()]);
    const wasi = new WASI(['vilo', ...args], [`XDG_STATE_HOME=/${stateHome}`], [
        new OpenFile(new File([])),
        new ConsoleStdout((bytes) => report({ type: 'stdout', text: out(bytes) })),
        new ConsoleStdout((bytes) => report({ type: 'stderr', text: err(bytes) })),
        root,
    ], { debug: false });
    let memory = null;
    const page = {
        attached: () => 1,
        now: () => performance.now(),
        wait: (deadline) => sleep(deadline - performance.now()),
        input: (pointer, capacity) => {
            sync.takeMail();
            return ring.read(new Uint8Array(memory.buffer, pointer, capacity));
        },
        present: (pointer) => {
            const screen = memory.buffer.slice(pointer, pointer + screenWidth * screenHeight * 4);
            report({ type: 'frame', screen }, [screen]);
        },
        shot: (pointer) => {
            const screen = memory.buffer.slice(pointer, pointer + screenWidth * screenHeight * 4);
            report({ type: 'shot', screen }, [screen]);
        },
        bell: () => report({ type: 'bell' }),
        state: (state) => {
            // What the program wrote is on the drive once it waits for input again.
            if (state === 2) look();
            report({ type: 'state', state: state === 2 ? 'waiting' : 'running' });
        },
        pointer: (hidden) => report({ type: 'pointer', hidden: hidden !== 0 }),
        legend: (pointer, size, tipLine, name) => report({
            type: 'legend', tipLine, takesName: name !== 0,
            lines: new TextDecoder().decode(new Uint8Array(memory.buffer, pointer, size))
                .split('\n').slice(0, -1),
        }),
        resumable: (buffer, size) => resumable?.(buffer, size),
        clip: (pointer, size) => {
            const bytes = memory.buffer.slice(pointer, pointer + size);
            report({ type: 'clip', bytes }, [bytes]);
        },
    };
    return {
        wasi,
        // The page's files have no modes (src/wasi/wasi_compat.cpp then keeps none).
        imports: {
            wasi_snapshot_preview1: wasi.wasiImport, vilo_page: page,
            vilo_files: { mode: () => -1, chmod: () => -1 },
        },
        bind(instance) { memory = instance.exports.memory; },
        // The run has ended: drive A:'s and the sessions' last changes reported.
        finish: look,
    };
}

// Runs the program to its end; its exit status.
export function runToEnd(wasi, instance) {
    try {
        return wasi.start(instance);
    } catch (e) {
        if (e instanceof WASIProcExit) return e.code;
        throw e;
    }
}
