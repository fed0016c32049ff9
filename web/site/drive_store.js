// The store of the user's drive: the files opened from the user's disk and the scenes F8 saves,
// kept in the browser (IndexedDB: database `vilo`, store `drive-a`, one record a file) across
// visits, or for as long as the page lasts where the browser keeps nothing for the site. The
// panel (drive_panel.js) shows them; drive_sync.js puts them on drive A: of a run.
//
// The editor sessions' input the run keeps (its /state/vilo/sessions) is kept beside them, in a
// database of its own (`vilo-sessions`, store `sessions`): never among the user's files, and
// opened without upgrading the drive's database, which the site's open pages hold.
const databaseName = 'vilo';
const storeName = 'drive-a';
const sessionsDatabase = 'vilo-sessions';
const sessionsStore = 'sessions';

const request = (r) => new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
});

const byName = (a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0);

// The files kept: {name, data (Uint8Array), saved (ms since 1970), from (the image a picture's
// file was imported from, or null)} by name. Each change waits
// for the one before, so that a read after a save sees it. A file the browser would not store
// (its storage for the site is full) is held in the page's memory instead, marked `kept: false`:
// the page lists it and its link downloads it until the page closes.
class UserDrive {
    constructor(db, name = storeName) {
        this.db = db;
        this.name = name;
        this.last = Promise.resolve();
        this.unkept = new Map();
    }

    // The database `database`, which holds the one store `name` of records by name.
    static async database(database, name) {
        const opening = indexedDB.open(database, 1);
        opening.onupgradeneeded = () => opening.result.createObjectStore(name, { keyPath: 'name' });
        return request(opening);
    }

    static async open() { return new UserDrive(await UserDrive.database(databaseName, storeName)); }

    queue(work) {
        const next = this.last.then(work, work);
        this.last = next.catch(() => {});
        return next;
    }

    store(mode) { return this.db.transaction(this.name, mode).objectStore(this.name); }

    list() {
        return this.queue(async () => {
            const kept = await request(this.store('readonly').getAll());
            return [...kept.filter((f) => !this.unkept.has(f.name)), ...this.unkept.values()].sort(byName);
        });
    }

    read(name) {
        return this.queue(async () => this.unkept.get(name) ??
            (await request(this.store('readonly').get(name))) ?? null);
    }

    // A change is done when its transaction is: then every page of the site reads it.
    change(work) {
        return this.queue(() => new Promise((resolve, reject) => {
            const transaction = this.db.transaction(this.name, 'readwrite');
            work(transaction.objectStore(this.name));
            transaction.oncomplete = () => resolve();
            transaction.onerror = () => reject(transaction.error);
            transaction.onabort = () => reject(transaction.error);
        }));
    }

    // Resolves to null once the file is kept, or to the error the browser gave when it would not
    // store it (a QuotaExceededError when the storage for the site is full): the file is then
    // held in the page's memory.
    async put(name, data, from = null) {
        const saved = Date.now();
        try {
            await this.change((store) => store.put({ name, data, saved, from }));
            this.unkept.delete(name);
            return null;
        } catch (e) {
            this.unkept.set(name, { name, data, saved, from, kept: false });
            return e ?? new Error('the browser did not store it');
        }
    }

    remove(name) {
        this.unkept.delete(name);
        return this.change((store) => store.delete(name));
    }
}

// The same for a browser that keeps nothing for the site (storage blocked): the files last as long
// as the page.
class PageOnlyDrive extends UserDrive {
    constructor() {
        super(null);
        this.files = new Map();
    }

    list() { return this.queue(async () => [...this.files.values()].sort(byName)); }
    read(name) { return this.queue(async () => this.files.get(name) ?? null); }
    put(name, data, from = null) {
        return this.queue(async () => { this.files.set(name, { name, data, saved: Date.now(), from }); return null; });
    }
    remove(name) { return this.queue(async () => { this.files.delete(name); }); }
}

// The editor sessions kept: {name, data (Uint8Array)} by name, as the runs' session folders hold
// them. A run is lent them all; the program removes the oldest past the few it keeps when a
// session begins, and the run reports that. A run reports a session at each of its waits: the
// bytes given while a write is under way are written after it, the latest only.
class SessionStore extends UserDrive {
    constructor(db) {
        super(db, sessionsStore);
        this.pending = new Map();
    }

    static async open() { return new SessionStore(await UserDrive.database(sessionsDatabase, sessionsStore)); }

    list() {
        return this.queue(async () => (await request(this.store('readonly').getAll())).sort(byName));
    }

    // Keeps the session `name`'s bytes.
    keep(name, data) {
        const first = this.pending.size === 0;
        this.pending.set(name, data);
        if (!first) return this.writing;
        this.writing = this.change((store) => {
            for (const [n, d] of this.pending) store.put({ name: n, data: d });
            this.pending.clear();
        });
        return this.writing;
    }
}

// The sessions where the browser keeps nothing: they last as long as the page.
class PageOnlySessions {
    constructor() { this.files = new Map(); }
    async list() { return [...this.files.values()].sort(byName); }
    async keep(name, data) { this.files.set(name, { name, data }); }
    async remove(name) { this.files.delete(name); }
}

// The sessions' store: the browser's, or one that lasts as long as the page.
export async function openSessions() {
    try {
        return await SessionStore.open();
    } catch {
        return new PageOnlySessions();
    }
}

// The store: the browser's, or one that lasts as long as the page where storage is blocked;
// `say(text)` tells the user of that.
export async function openStore(say) {
    try {
        const drive = await UserDrive.open();
        // Asks the browser not to clear the drive when it runs short of room (granted to
        // installed apps and sites in use; a refusal changes nothing else).
        navigator.storage?.persist?.().catch(() => {});
        return drive;
    } catch (e) {
        say(`This browser keeps no files for the page (${e.message ?? e}): drive A: lasts until the page closes.`);
        return new PageOnlyDrive();
    }
}

// What the user is told of a file the browser would not store (`error` as put gave it).
export function notKept(names, error) {
    const why = error?.name === 'QuotaExceededError' ? "this browser's storage for the site is full"
        : `this browser would not store it (${error?.message ?? error})`;
    return `Not kept: ${why} — download it (${names.join(', ')})`;
}
