// The program's messages as the page shows them (the legend, the status line): files named as
// the user knows them, not by the page's paths; no control bytes; no error names of the
// system underneath.
import { tapeFile } from './share.js';

// The address's files in /page by what they are. (Its scene is on drive A: as SHARED.HAI.)
const pageNames = { [tapeFile]: "the address's tape" };

// The system's error names a user would not follow, in plain words.
const errorNames = [
    ['Capabilities insufficient', "not allowed outside the page's drive"],
];

// A control byte as its picture (␀ … ␟, ␡), so that it shows and does nothing.
const controlPicture = (c) => String.fromCharCode(c === 0x7F ? 0x2421 : 0x2400 + c);

export function pageText(text) {
    let plain = text.replace(/(^|[\s:"'(])\/page\/([^\s/…:"')]+)/g,
        (_, before, name) => `${before}${pageNames[name] ?? name}`)
        .replace(/(^|[\s:"'(])\/(?:demo|A)\/(?=[^\s/])/g, '$1')
        // The sessions kept (machine.js): the folder is this browser's, a session its bare name.
        .replace(/(^|[\s:"'(])\/state\/vilo\/sessions(?:\/([^\s/…:"')]+))?(?=$|[\s:"')])/g,
            (_, before, name) => `${before}${name ?? 'this browser'}`);
    for (const [name, words] of errorNames) plain = plain.replaceAll(name, words);
    // eslint-disable-next-line no-control-regex
    return plain.replace(/[\x00-\x1F\x7F]/g, (c) => controlPicture(c.charCodeAt(0)));
}
