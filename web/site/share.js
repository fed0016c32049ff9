// The page's command line, from its address, and a scene as an address.
//
// The query takes the command line's options that mean something in a page: ?seed=N,
// ?pace=pc98|off, ?legend=on|off, ?near-heap=BYTES, ?drive-free=A=BYTES, ?no-mouse. What runs:
//   ?demo              the demo's hair scripts
//   ?editor            the editor (`vilo` with no scripts)
//   ?resume            the last editor session the page keeps, replayed, and on from there
//                      (`vilo --resume`)
//   ?play=NAME         the hair script NAME of drive A: (the user's files, drive_store.js)
//   #scene=BASE64      the hair script the fragment holds, played (its pictures from drive A:);
//                      base64url or standard base64
//   #tape=BASE64       an input tape, played as `--input` plays it (with ?demo, ?play or #scene
//                      too, it drives that playback; else the editor's)
//   (none of these)    no run: the start page (start.js), which offers the demo and the editor
// The fragment's tape goes to the run as /page/INPUT.TAPE. Its scene is lent to drive A: as
// SHARED.HAI, and so are the demo's scripts under their names. Scripts are named bare, as a
// native run in the drive's folder names them: the program's caption shows the scene's own
// name, not a path of the page.

const valueOptions = ['seed', 'pace', 'legend', 'near-heap', 'drive-free'];
const flagOptions = ['no-mouse'];
// The query's words that choose what runs, not options.
const runWords = ['demo', 'editor', 'play', 'resume'];
export const sceneFile = 'SHARED.HAI';
export const tapeFile = 'INPUT.TAPE';

// Bytes as base64url (RFC 4648 §5, no padding).
export function toBase64Url(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
        binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// Bytes back from base64: base64url or the standard alphabet (+ and /), padded or not (null
// when it is neither).
export function fromBase64(text) {
    if (!/^[A-Za-z0-9_+/-]*={0,2}$/.test(text) || /[-_]/.test(text) && /[+/]/.test(text)) return null;
    try {
        const binary = atob(text.replace(/=+$/, '').replace(/-/g, '+').replace(/_/g, '/'));
        return Uint8Array.from(binary, (c) => c.charCodeAt(0));
    } catch {
        return null;
    }
}

// The fragment's fields (#scene=...&tape=...), each value's %-escapes decoded. A '+' stays a
// '+' (standard base64 has it), where a query's fields would make it a space.
function fragmentFields(hash) {
    const fields = new Map();
    for (const part of hash.replace(/^#/, '').split('&')) {
        if (part === '') continue;
        const at = part.indexOf('=');
        const [key, value] = at < 0 ? [part, ''] : [part.slice(0, at), part.slice(at + 1)];
        try {
            fields.set(decodeURIComponent(key), decodeURIComponent(value));
        } catch {
            fields.set(key, value);
        }
    }
    return fields;
}

// The fragment's `scene` and `tape`: their bytes, or null; `bad` names those that do not decode.
function fragmentFiles(hash) {
    const fields = fragmentFields(hash);
    const decode = (key) => (fields.has(key) ? fromBase64(fields.get(key)) : null);
    const scene = decode('scene');
    const tape = decode('tape');
    const bad = ['scene', 'tape'].filter((key) => fields.has(key) && decode(key) === null);
    return { scene, tape, bad };
}

// Every drive is /A, the user's drive, which the page keeps: as natively every drive not mapped
// is the one current folder, and so that what the program writes to B: is kept as A:'s files are.
const driveArgs = [...'ABCDEFGHIJKLMNOPQRSTUVWXYZ'].flatMap((d) => ['--drive', `${d}=/A`]);

// Whether the address chooses a run: a run word in the query, or a scene or a tape in the
// fragment (one that does not decode too: the run says so). Else the page is the start page.
export function runChosen(query, hash) {
    const fields = fragmentFields(hash);
    return runWords.some((w) => query.has(w)) || fields.has('scene') || fields.has('tape');
}

// The command line the address gives: {args, pageFiles, problems, editor}. `editor` says that it
// names no script: the run is the editor's, whose host keeps an undo history. A page file with `onDrive`
// is lent to drive A: for the run (its bytes, or those of the site's folder `from`); the others
// are in /page. `demo` lists the demo's
// scripts; `userNames` the names of the user's files on drive A:.
export function commandLine(query, hash, { demo, userNames }) {
    const args = [...driveArgs];
    const problems = [];
    for (const option of valueOptions) {
        const value = query.get(option);
        if (value !== null) args.push(`--${option}`, value);
    }
    for (const option of flagOptions) if (query.has(option)) args.push(`--${option}`);
    if (query.has('resume')) args.push('--resume');
    const { scene, tape, bad } = fragmentFiles(hash);
    for (const key of bad) problems.push(`The address's ${key} is not base64: it is left out.`);
    const pageFiles = [];
    if (tape !== null) {
        pageFiles.push({ name: tapeFile, data: tape });
        args.push('--input', `/page/${tapeFile}`);
    }
    const scripts = [];
    const play = query.get('play');
    if (play === '') problems.push('?play= names no scene (?play=NAME.HAI plays one of drive A:).');
    else if (play !== null) {
        if (userNames.includes(play)) scripts.push(play);
        else problems.push(`${play} is not on drive A:.`);
    }
    if (scene !== null) {
        pageFiles.push({ name: sceneFile, data: scene, onDrive: true });
        scripts.push(sceneFile);
    }
    // The demo, unless the address names what to play or asks for the editor.
    if (query.has('demo') && scripts.length === 0 && !query.has('editor') && !query.has('resume') &&
        bad.length === 0) {
        for (const name of demo) {
            pageFiles.push({ name, onDrive: true, from: 'demo' });
            scripts.push(name);
        }
    }
    // Options end before the scripts, so a name that begins with '-' is a script's.
    if (scripts.length > 0) args.push('--', ...scripts);
    return { args, pageFiles, problems, editor: scripts.length === 0 };
}

// The pictures a hair script names (its F lines), as the program reads them: the name after
// `F,` (the script's bytes are Shift-JIS; the names a shared scene can find are ASCII).
function pictureNames(script) {
    const text = new TextDecoder('latin1').decode(script);
    const names = [];
    for (const line of text.split(/\r?\n|\r/)) {
        const m = /^\s*[Ff]\s*,(.*)$/.exec(line);
        if (m) names.push(m[1].trim());
    }
    return names;
}

// The picture names of `script` that are not among drive A:'s bundled samples (`samples`: the
// file names, such as HEAD.B1): whoever opens a link to it would not have them.
export function picturesNotBundled(script, samples) {
    const bundled = new Set(samples.map((name) => name.replace(/\.[^.]*$/, '').toUpperCase()));
    return pictureNames(script).filter((name) => {
        const base = name.replace(/^[Aa]:/, '').replace(/^\\/, '').toUpperCase();
        return !bundled.has(base);
    });
}

// This page's address with the query's options kept (not what it ran: ?demo, ?editor, ?play,
// ?resume, the fragment), and `word` (demo, editor, resume) added when given. With no word it is the start page.
export function optionsAddress(location, word = null) {
    const query = new URLSearchParams(location.search);
    for (const w of runWords) query.delete(w);
    const url = new URL(location.pathname, location.origin);
    url.search = query.toString();
    if (word !== null) url.search += `${url.search ? '&' : ''}${word}`;
    return url;
}

// The address that plays `script` (its bytes): this page, the query's options kept, the script
// in the fragment.
export function sceneUrl(location, script) {
    const url = optionsAddress(location);
    url.hash = `scene=${toBase64Url(script)}`;
    return url.toString();
}
