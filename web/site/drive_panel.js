// The drive's panel under the screen and the drive's part in a run. The panel opens files from
// the user's disk (a button, or dropped onto the page) into the store (drive_store.js), and lists
// the store's files, each with a link that downloads it; a hair script can be played and shared.
// The run gets the files kept when it starts and those opened later through its mailbox
// (drive_sync.js); the site's other pages are told of each change.
//
// Each hair script shows a thumbnail of its last screen (thumbnails.js), or says why it has none.
//
// The files the program reads are pictures (the plane files .B1 .R1 .G1 .E1 and .ALG) and hair
// scripts (.HAI). A file of another kind goes to the image importer when one is set
// (setImageImporter: it takes the File and resolves to the plane files [{name, data}] that
// stand for it), else it is refused with a message.
import { Mailbox, mailboxPoster, sameBytes } from './drive_sync.js';
import { notKept, openStore } from './drive_store.js';
import { sceneUrl, picturesNotBundled } from './share.js';
import { makeThumbnails } from './thumbnails.js';

const readableNames = /\.(b1|r1|g1|e1|alg|hai)$/i;
const isScript = (name) => /\.hai$/i.test(name);
// The drive's files a scene may read: all but the scripts.
const picturesOf = (files) => files.filter((f) => !isScript(f.name)).map(({ name, data }) => ({ name, data }));

let imageImporter = null;
// The importer of pictures the program cannot read (PNG, JPEG, ...): `importer(file)` resolves
// to the plane files [{name, data: Uint8Array}] of the picture, or rejects with why it cannot.
export function setImageImporter(importer) {
    imageImporter = importer;
}

// Why drive A: cannot hold a file of the name, or null when it can. Drive A: is one folder: a
// name with a folder's separator or a drive's colon is no name in it, and one that begins with
// "." is where the program's saves write a file's new contents before it takes its name.
function nameRefused(name) {
    if (/[/\\:]/.test(name)) return `${name}: not opened: drive A: holds no name with "/", "\\" or ":" — rename it and open it again`;
    if (name.startsWith('.')) return `${name}: not opened: drive A: holds no name that begins with "." — rename it and open it again`;
    return null;
}

// Why a run cannot take a file of the name and size, or null when it can: a file reaches a run
// that is going through its mailbox.
function sizeRefused(name, size) {
    const most = Mailbox.largest(name);
    return size <= most ? null : `${name}: not opened: ${size} bytes, more than the program can take (at most ${most} bytes)`;
}

const pictureParts = ['B1', 'R1', 'G1', 'E1', 'ALG'];
const stemOf = (name) => name.replace(/\.[^.]*$/, '');

// The name of a picture imported from the file `source`, from the importer's `stem`: the first of
// STEM, STEM2, STEM3 ... that no picture on the drive has, or that `source` made before (then it
// is imported again, over it). `taken` maps the drive's
// names, upper case (the program finds a name in any case), to the image each was imported from
// (null for a file opened as it is, or a sample).
function importedStem(stem, source, taken) {
    const free = (s) => pictureParts.every((p) => !taken.has(`${s}.${p}`.toUpperCase()));
    const again = (s) => pictureParts.every((p) => taken.get(`${s}.${p}`.toUpperCase()) === source);
    const usable = (s) => free(s) || again(s);
    if (usable(stem)) return stem;
    let n = 2;
    while (!usable(`${stem}${n}`)) ++n;
    return `${stem}${n}`;
}

// The files of the user's disk as the drive's: those the program reads as they are, the others
// through the image importer; a name the drive cannot hold is refused. `taken` as importedStem
// has it. Resolves to {files: [{name, data, from}], problems: [text], imported: [text]}: `from`
// the image a plane file was imported from (null for a file opened as it is), and a sentence for
// each picture imported that says how to load it.
async function filesFromDisk(fileList, taken) {
    const files = [];
    const problems = [];
    const imported = [];
    const others = [];
    for (const file of fileList) {
        const refused = nameRefused(file.name) ?? sizeRefused(file.name, file.size);
        if (refused !== null) problems.push(refused);
        else if (readableNames.test(file.name)) {
            files.push({ name: file.name, data: new Uint8Array(await file.arrayBuffer()), from: null });
            taken.set(file.name.toUpperCase(), null);
        } else others.push(file);
    }
    for (const file of others) {
        if (imageImporter === null) {
            problems.push(`${file.name}: vilo reads pictures as plane files (.B1 .R1 .G1 .E1, .ALG) and hair scripts (.HAI)`);
            continue;
        }
        try {
            const made = await imageImporter(file);
            const refused = made.map((f) => nameRefused(f.name) ?? sizeRefused(f.name, f.data.length))
                .find((why) => why !== null);
            if (refused !== undefined) {
                problems.push(refused);
                continue;
            }
            const wanted = stemOf(made[0].name);
            const stem = importedStem(wanted, file.name, taken);
            for (const plane of made) {
                const name = `${stem}${plane.name.slice(wanted.length)}`;
                files.push({ name, data: plane.data, from: file.name });
                taken.set(name.toUpperCase(), file.name);
            }
            imported.push(stem === wanted ? `Imported ${file.name} as the picture ${stem}: F7, then ${stem}.`
                : `Imported ${file.name} as the picture ${stem}, since ${wanted} is another picture: F7, then ${stem}.`);
        } catch (e) {
            problems.push(`${file.name}: ${e.message ?? e}`);
        }
    }
    return { files, problems, imported };
}

// The panel: `drive` the store; `toRun(changes)` hands the run the files opened (or null
// data for those removed); `tell(names)` tells the site's other pages which files changed;
// `samples` the bundled pictures' file names; `say(text)` the page's status line; `note(text)`
// a line of the legend under the program's (null: none). Returns what the page
// calls: saved(name, data) and removed(name) for the run's changes to the drive,
// changed(names) for another page's, and the hooks for automation.
function filesPanel({ panel, drive, toRun, tell, samples, say, note, thumbnails }) {
    const list = document.createElement('ul');
    list.id = 'drive-files';
    const picker = document.createElement('input');
    picker.type = 'file';
    picker.multiple = true;
    picker.id = 'open-files';
    picker.accept = '.b1,.r1,.g1,.e1,.alg,.hai,.B1,.R1,.G1,.E1,.ALG,.HAI,image/*';
    picker.hidden = true;
    const open = button('Open files…', 'open', () => picker.click());
    open.title = 'Pictures (.B1 .R1 .G1 .E1 .ALG) and hair scripts (.HAI) onto drive A:';
    const share = button('Share', 'share', () => shareScene(lastScene));
    share.disabled = true;
    share.title = 'Copy an address that plays the scene saved last (F8)';
    const address = document.createElement('input');
    address.id = 'share-url';
    address.readOnly = true;
    address.hidden = true;
    const heading = document.createElement('h2');
    heading.id = 'drive-heading';
    const keptHeading = 'Drive A: — your files, kept in this browser';
    const unkeptHeading = 'Drive A: — your files; those marked are not kept in this browser';
    heading.textContent = keptHeading;
    panel.append(heading, open, picker, share, address, list);

    let lastScene = null;
    let shareUrl = null;
    const urls = new Map(); // name -> object URL of its download link
    let shown = new Map(); // name -> the bytes the list last showed
    // The files the browser would not store, by name: the error it gave. The legend says so
    // until they are kept or removed.
    const unkept = new Map();
    const unkeptText = (names) => (names.length === 0 ? null : notKept(names, unkept.get(names.at(-1))));
    // Whether the file `name` was kept (`error` as the store's put gave it).
    function kept(name, error) {
        if (error === null) unkept.delete(name);
        else unkept.set(name, error);
        note(unkeptText([...unkept.keys()]));
        heading.textContent = unkept.size === 0 ? keptHeading : unkeptHeading;
        return error === null;
    }

    async function shareScene(name) {
        const entry = name === null ? null : await drive.read(name);
        if (entry === null) return null;
        shareUrl = sceneUrl(window.location, entry.data);
        address.value = shareUrl;
        address.hidden = false;
        const missing = picturesNotBundled(entry.data, samples);
        let copied = false;
        try {
            await navigator.clipboard.writeText(shareUrl);
            copied = true;
        } catch {
            // No clipboard here: the address is selected in its field, to copy (the keys go to
            // the field until the screen is clicked).
            address.select();
        }
        say((copied ? `Copied the address that plays ${name}.` : `The address above plays ${name}: copy it.`) +
            (missing.length > 0 ? ` Its picture ${missing.join(', ')} is not a bundled sample: whoever opens it needs that picture on their drive A:.` : ''));
        return shareUrl;
    }

    async function refresh() {
        const files = await drive.list();
        shown = new Map(files.map(({ name, data }) => [name, data]));
        const pictures = picturesOf(files);
        for (const url of urls.values()) URL.revokeObjectURL(url);
        urls.clear();
        list.replaceChildren(...files.map(({ name, data, kept: stored = true }) => {
            const item = document.createElement('li');
            const link = document.createElement('a');
            const url = URL.createObjectURL(new Blob([data], { type: 'application/octet-stream' }));
            urls.set(name, url);
            link.href = url;
            link.download = name;
            link.textContent = name;
            link.title = `Download ${name} (${data.length} bytes)`;
            item.append(link, ` ${data.length} bytes `);
            if (!stored) {
                const mark = document.createElement('strong');
                mark.textContent = 'not kept: download it ';
                item.append(mark);
                item.classList.add('not-kept');
            }
            if (isScript(name)) {
                item.append(button('Play', 'play', () => {
                    const target = new URL(window.location.href);
                    target.searchParams.delete('editor');
                    target.searchParams.set('play', name);
                    target.hash = '';
                    window.location.assign(target);
                }), button('Share', 'share', () => shareScene(name)));
            }
            item.append(button('Remove', 'remove', async () => {
                await drive.remove(name);
                kept(name, null);
                toRun([{ name, data: null }]);
                tell([name]);
                await refresh();
            }));
            // A scene's thumbnail beside the rest of its row.
            if (isScript(name)) {
                const entry = document.createElement('span');
                entry.className = 'entry';
                entry.append(...item.childNodes);
                item.replaceChildren(thumbnailBox(thumbnails, name, data, pictures), entry);
            }
            item.dataset.name = name;
            return item;
        }));
    }

    async function take(fileList) {
        const taken = new Map(samples.map((name) => [name.toUpperCase(), null]));
        for (const { name, from } of await drive.list()) taken.set(name.toUpperCase(), from ?? null);
        const { files, problems, imported } = await filesFromDisk(fileList, taken);
        // The run has each file for the session, whether the browser kept it or not.
        const stored = [];
        for (const { name, data, from } of files)
            if (kept(name, await drive.put(name, data, from))) stored.push(name);
        if (files.length > 0) toRun(files);
        if (stored.length > 0) tell(stored);
        await refresh();
        const opened = files.filter((f) => f.from === null).map((f) => f.name).join(', ');
        const notStored = unkeptText(files.map((f) => f.name).filter((n) => unkept.has(n)));
        say([opened && `Opened onto drive A: ${opened}.`, ...imported, ...problems, notStored && `${notStored}.`]
            .filter(Boolean).join(' '));
    }

    picker.addEventListener('change', () => {
        take([...picker.files]);
        picker.value = '';
    });
    // Files dropped anywhere on the page.
    document.addEventListener('dragover', (event) => {
        if (!event.dataTransfer?.types.includes('Files')) return;
        event.preventDefault();
        event.dataTransfer.dropEffect = 'copy';
    });
    document.addEventListener('drop', (event) => {
        if (!event.dataTransfer?.files.length) return;
        event.preventDefault();
        take([...event.dataTransfer.files]);
    });

    refresh();
    return {
        // A file the program wrote on drive A:; a hair script becomes the one Share shares.
        async saved(name, data) {
            if (kept(name, await drive.put(name, new Uint8Array(data)))) tell([name]);
            else say(`${unkeptText([name])}.`);
            if (isScript(name)) {
                lastScene = name;
                share.disabled = false;
            }
            await refresh();
        },
        async removed(name) {
            await drive.remove(name);
            kept(name, null);
            tell([name]);
            await refresh();
        },
        // Files another page of the site changed on the drive: to this page's run too. A file
        // this page had is said replaced or removed: the later page's wins.
        async changed(names) {
            const changes = [];
            const replaced = [];
            const removed = [];
            for (const name of names) {
                const data = (await drive.read(name))?.data ?? null;
                const had = shown.get(name);
                if (had !== undefined && data === null) removed.push(name);
                else if (had !== undefined && !sameBytes(had, data)) replaced.push(name);
                changes.push({ name, data });
            }
            toRun(changes);
            await refresh();
            const said = [];
            if (replaced.length > 0) said.push(`Another page of the site replaced ${replaced.join(', ')}: this page's drive has that page's file now.`);
            if (removed.length > 0) said.push(`Another page of the site removed ${removed.join(', ')} from drive A:.`);
            if (said.length > 0) say(said.join(' '));
        },
        take,
        share: () => shareScene(lastScene),
        shareUrl: () => shareUrl,
    };
}

// The box of a scene's thumbnail: filled once it is made, with the picture or with why there is
// none (the reason also its title, for a box too small to show it all).
function thumbnailBox(thumbnails, name, data, pictures) {
    const box = document.createElement('span');
    box.className = 'thumb making';
    box.title = `Playing ${name} for its thumbnail…`;
    thumbnails.get(name, data, pictures).then(({ url, reason }) => {
        box.classList.remove('making');
        if (url !== null) {
            const image = document.createElement('img');
            image.src = url;
            image.alt = `The last screen of ${name}`;
            box.title = `${name}: its last screen`;
            box.replaceChildren(image);
        } else {
            box.classList.add('failed');
            box.title = `${name} does not play through: ${reason}`;
            box.textContent = reason;
        }
    });
    return box;
}

// A PNG's bytes as a data URL.
function dataUrl(png) {
    return new Promise((resolve, reject) => {
        const reader = new FileReader();
        reader.onload = () => resolve(reader.result);
        reader.onerror = () => reject(reader.error);
        reader.readAsDataURL(new Blob([png], { type: 'image/png' }));
    });
}

function button(text, role, action) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = text;
    b.dataset.role = role;
    b.addEventListener('click', (event) => {
        // The keys after a click are the program's again, not the button's.
        b.blur();
        action(event);
    });
    return b;
}

// The page's drive for a run: the store, the panel in `panel`, the mailbox (shared when the run
// is in a worker). `wake()` wakes the run; `say(text)` shows a message; `note(text)` a line in
// the legend (null: none).
export async function openDrive({ panel, shared, samples, wake, say, note }) {
    const drive = await openStore(say);
    const kept = await drive.list();
    const mailbox = Mailbox.make(shared);
    // The site's other pages (tabs, windows) share the drive: each tells the others what changed.
    const others = typeof BroadcastChannel === 'undefined' ? null : new BroadcastChannel('vilo-drive-a');
    const thumbnails = makeThumbnails();
    const ui = filesPanel({
        panel, drive, toRun: mailboxPoster(mailbox, wake, say), samples, say, note, thumbnails,
        tell: (names) => others?.postMessage(names),
    });
    if (others !== null) others.onmessage = ({ data }) => ui.changed(data);
    return {
        names: kept.map((f) => f.name),
        // What the run takes: the files kept, the mailbox, the files of the page's address.
        forRun: (pageFiles) => ({
            files: kept.map(({ name, data }) => ({ name, data })), mailbox: mailbox.buffer, pageFiles,
        }),
        // A run's report about drive A:; true when it was one.
        report(message) {
            if (message.type === 'file') ui.saved(message.name, message.data);
            else if (message.type === 'removed') ui.removed(message.name);
            else return false;
            return true;
        },
        // For automation: the drive's files, a file's bytes, the files as if opened from disk,
        // the Share button's address, a scene's thumbnail (its PNG as a data URL once made, null
        // when the scene does not play through; it rejects for a name that is no scene on the
        // drive).
        automation: {
            list: async () => (await drive.list()).map(({ name, data }) => ({ name, size: data.length })),
            read: async (name) => (await drive.read(name))?.data ?? null,
            take: (files) => ui.take(files),
            share: () => ui.share(),
            shareUrl: () => ui.shareUrl(),
            thumbnail: async (name) => {
                const files = await drive.list();
                const scene = files.find((f) => f.name === name);
                if (scene === undefined || !isScript(name)) throw new Error(`${name} is no scene on drive A:`);
                const { png } = await thumbnails.get(name, scene.data, picturesOf(files));
                return png === null ? null : dataUrl(png);
            },
        },
    };
}
