// The user's files on drive A: of a run, kept in step with the page (no DOM here: it runs in the
// worker too). Drive A: is one folder, /A: the bundled samples with the user's files over them,
// as `vilo --drive A=DIR` has the samples and the scenes saved beside them in one directory. So
// a bare name (F7's CAT, F8's SCENE.HAI) is on the user's drive, and A:HEAD is still the sample.
//
// From the page to the run: the files the user opens while the program runs go through a mailbox
// (a SharedArrayBuffer in the worker build, an ArrayBuffer in the single-thread build) that the
// run empties whenever it takes input; the page then wakes the run with an empty input line.
// From the run to the page: each time the program begins to wait for input, and at its end, the
// files of /A that differ from what the page last knew are reported ({type: 'file', name, data},
// or {type: 'removed', name}) for the page to keep. The same watch (FolderWatch) reports the
// run's sessions folder, with messages of their own types (machine.js).
import { File } from './wasi_shim/index.js';

const stateSlot = 0; // 0: empty, 1: records waiting for the run
const lengthSlot = 1; // bytes of records
const headerBytes = 8;
const mailboxBytes = 4 << 20;
const removedLength = 0xFFFFFFFF;

// A record: the name's length (u32), the data's length (u32, removedLength for a removal), the
// name (UTF-8), the data.
export class Mailbox {
    constructor(buffer) {
        this.buffer = buffer;
        this.ctl = new Int32Array(buffer, 0, headerBytes / 4);
        this.bytes = new Uint8Array(buffer, headerBytes);
    }

    static make(shared) {
        const size = headerBytes + mailboxBytes;
        return new Mailbox(shared ? new SharedArrayBuffer(size) : new ArrayBuffer(size));
    }

    // The bytes a change takes in the mailbox.
    static size({ name, data }) { return 8 + new TextEncoder().encode(name).length + (data?.length ?? 0); }

    // The most bytes a file of the name may have to go through the mailbox, and so reach a run.
    static largest(name) { return mailboxBytes - Mailbox.size({ name, data: null }); }

    // How many of the changes, from the first, fit in the mailbox at once.
    fitting(changes) {
        let at = 0;
        let n = 0;
        while (n < changes.length && at + Mailbox.size(changes[n]) <= this.bytes.length)
            at += Mailbox.size(changes[n++]);
        return n;
    }

    // The page: the changes (each {name, data} or {name, data: null} for a removal) put in the
    // mailbox when it is empty and they fit; false when it is not empty yet (the run has not
    // taken the last ones). Throws when they can never fit.
    post(changes) {
        if (Atomics.load(this.ctl, stateSlot) !== 0) return false;
        const encoder = new TextEncoder();
        const view = new DataView(this.bytes.buffer, this.bytes.byteOffset, this.bytes.byteLength);
        let at = 0;
        for (const { name, data } of changes) {
            const nameBytes = encoder.encode(name);
            const size = 8 + nameBytes.length + (data?.length ?? 0);
            if (at + size > this.bytes.length) throw new RangeError(`${name}: too large for the drive`);
            view.setUint32(at, nameBytes.length, true);
            view.setUint32(at + 4, data === null ? removedLength : data.length, true);
            this.bytes.set(nameBytes, at + 8);
            if (data !== null) this.bytes.set(data, at + 8 + nameBytes.length);
            at += size;
        }
        Atomics.store(this.ctl, lengthSlot, at);
        Atomics.store(this.ctl, stateSlot, 1);
        return true;
    }

    // The run: the changes waiting, taken (empty when there are none).
    take() {
        if (Atomics.load(this.ctl, stateSlot) !== 1) return [];
        const length = Atomics.load(this.ctl, lengthSlot);
        const view = new DataView(this.bytes.buffer, this.bytes.byteOffset, length);
        const decoder = new TextDecoder();
        const changes = [];
        for (let at = 0; at < length;) {
            const nameLength = view.getUint32(at, true);
            const dataLength = view.getUint32(at + 4, true);
            const nameAt = at + 8;
            const name = decoder.decode(this.bytes.slice(nameAt, nameAt + nameLength));
            const dataAt = nameAt + nameLength;
            const removed = dataLength === removedLength;
            changes.push({ name, data: removed ? null : this.bytes.slice(dataAt, dataAt + dataLength) });
            at = dataAt + (removed ? 0 : dataLength);
        }
        Atomics.store(this.ctl, stateSlot, 0);
        return changes;
    }
}

// The page: changes for the run, posted to `mailbox` as the run takes them, as many at once as fit
// (so that the files opened together, a picture's planes, reach the program together, before any
// input sent after them); `wake()` then tells the run that something has come, and `say(text)`
// shows why a change cannot go.
export function mailboxPoster(mailbox, wake, say) {
    const waiting = [];
    let timer = null;
    const flush = () => {
        timer = null;
        while (waiting.length > 0) {
            const n = Math.max(1, mailbox.fitting(waiting));
            let posted;
            try {
                posted = mailbox.post(waiting.slice(0, n));
            } catch (e) {
                say(e.message);
                waiting.shift();
                continue;
            }
            if (!posted) {
                timer = setTimeout(flush, 10);
                return;
            }
            waiting.splice(0, n);
            wake();
        }
    };
    return (changes) => {
        waiting.push(...changes);
        if (timer === null) flush();
    };
}

export const sameBytes = (a, b) => {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
};

// Names the program's own writes pass through (a file's new contents, before they take its
// name) are not the page's files.
const isHidden = (name) => name.startsWith('.');

// A folder of the run whose files the page keeps: what the page last knew of each file, and the
// changes since, reported. `folder` is the Directory; `report` the page; `types` the messages'
// types, {file, removed}: a file written ({type: file, name, data}) or removed ({type: removed,
// name}).
export class FolderWatch {
    constructor(folder, report, types = { file: 'file', removed: 'removed' }) {
        this.folder = folder;
        this.report = report;
        this.types = types;
        this.known = new Map();
    }

    // What the page knows the folder holds now.
    knowAll() {
        for (const [name, entry] of this.folder.contents)
            if (entry instanceof File) this.known.set(name, entry.data.slice());
    }

    // A file the page lends the run: in the folder for this run, over a file of the same name,
    // and never reported as one the program wrote unless it changes it.
    lend(name, data) {
        this.folder.contents.set(name, new File(data));
        this.known.set(name, data.slice());
    }

    // The files the program has written or removed since the last look, reported.
    look() {
        const seen = new Set();
        for (const [name, entry] of this.folder.contents) {
            if (!(entry instanceof File) || isHidden(name)) continue;
            seen.add(name);
            const before = this.known.get(name);
            if (before !== undefined && sameBytes(before, entry.data)) continue;
            const data = entry.data.slice();
            this.known.set(name, data);
            const copy = data.slice().buffer;
            this.report({ type: this.types.file, name, data: copy }, [copy]);
        }
        for (const name of [...this.known.keys()]) {
            if (seen.has(name)) continue;
            this.known.delete(name);
            this.report({ type: this.types.removed, name });
        }
    }
}

// Drive A:, the run's side: `folder` is its Directory (the samples); `files` the user's files to
// put over them ([{name, data}]); `mailbox` the buffer of the page's Mailbox; `report` the page.
export class DriveSync extends FolderWatch {
    constructor(folder, { files = [], mailbox = null } = {}, report) {
        super(folder, report);
        this.mailbox = mailbox === null ? null : new Mailbox(mailbox);
        // The samples, which a user's file of the same name hides until it is removed.
        this.bundled = new Map(folder.contents);
        for (const { name, data } of files) folder.contents.set(name, new File(data));
        this.knowAll();
    }

    // The files the page has posted since, onto the drive.
    takeMail() {
        if (this.mailbox === null) return;
        for (const { name, data } of this.mailbox.take()) {
            const sample = this.bundled.get(name);
            if (data === null && sample instanceof File) {
                this.folder.contents.set(name, sample);
                this.known.set(name, sample.data.slice());
            } else if (data === null) {
                this.folder.contents.delete(name);
                this.known.delete(name);
            } else {
                this.folder.contents.set(name, new File(data));
                this.known.set(name, data.slice());
            }
        }
    }
}
