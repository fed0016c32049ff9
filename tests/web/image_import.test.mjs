// The image importer built for the browser against vilo-picture import: each case's image is
// written as a PNG with no colour chunks (so libvips reads exactly the pixels the page would
// hand over), imported by the native command, and its RGBA pixels imported by
// image_import.wasm through image_import.js; the plane files and the palette file must be
// the same bytes.
//   node image_import.test.mjs VILO_PICTURE IMAGE_IMPORT_JS OUT_DIR
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { pathToFileURL } from "node:url";
import { deflateSync } from "node:zlib";

const [tool, wrapper, out] = process.argv.slice(2);
if (!out) {
    console.error("usage: image_import.test.mjs VILO_PICTURE IMAGE_IMPORT_JS OUT_DIR");
    process.exit(2);
}
mkdirSync(out, { recursive: true });
const { loadImageImporter } = await import(pathToFileURL(wrapper).href);
const importer =
    await loadImageImporter(readFileSync(join(dirname(wrapper), "image_import.wasm")));

// --- PNG writing: 8-bit RGB or RGBA, every row unfiltered.
const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
});
function crc32(bytes) {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 255] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const length = Buffer.alloc(4), crc = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
}
function png(image) {
    const channels = image.alpha ? 4 : 3;
    const header = Buffer.alloc(13);
    header.writeUInt32BE(image.width, 0);
    header.writeUInt32BE(image.height, 4);
    header[8] = 8;
    header[9] = image.alpha ? 6 : 2;
    const raw = Buffer.alloc(image.height * (1 + image.width * channels));
    for (let y = 0, o = 0; y < image.height; ++y) {
        raw[o++] = 0;
        for (let x = 0; x < image.width; ++x)
            for (let c = 0; c < channels; ++c) raw[o++] = image.rgba[(y * image.width + x) * 4 + c];
    }
    return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
                          chunk("IHDR", header), chunk("IDAT", deflateSync(raw)),
                          chunk("IEND", Buffer.alloc(0))]);
}

// --- The images: made by formula, with a fixed pseudo-random grain.
function makeImage(width, height, alpha, colourAt) {
    const rgba = new Uint8Array(width * height * 4);
    let seed = 12345;
    const grain = () => ((seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) >>> 16) % 41 - 20;
    for (let y = 0; y < height; ++y)
        for (let x = 0; x < width; ++x) {
            const c = colourAt(x, y, width, height);
            for (let k = 0; k < 4; ++k) {
                const v = k < 3 ? c[k] + (c[4] ?? 1) * grain() : alpha ? c[3] : 255;
                rgba[(y * width + x) * 4 + k] = Math.max(0, Math.min(255, Math.round(v)));
            }
        }
    return { width, height, alpha, rgba };
}
// Red across, green down, a blue diagonal, with grain.
const gradient = (x, y, w, h) =>
    [x * 255 / w, y * 255 / h, 60 + (x + y) * 127 / (w + h), 255];
// A disc of warm colour on a cool ground, fading out to transparent at the edges.
const translucent = (x, y, w, h) => {
    const d = Math.hypot(x - w / 2, y - h / 2) / (Math.min(w, h) / 2);
    return d < 0.6 ? [220, 120 + 80 * d, 40, 255]
                   : [40, 90, 200 - 60 * d, Math.max(0, 255 * (1.5 - d))];
};
// Four flat blocks of equal size and no grain, in colours of 4-bit levels whose luma is the same
// in pairs: colours of equal popularity, which the quantiser sorts, and equal brightness, which
// the picture's palette order keeps as they came.
const blocks = (x, y, w, h) => {
    const colours = [[0, 153, 0], [255, 0, 119], [0, 153, 68], [255, 0, 187]];
    return [...colours[Math.min(3, Math.floor(x * 4 / w))], 255, 0];
};

const cases = [
    // name, image, vilo-picture options, the same for the page
    ["fit_enlarge", makeImage(160, 100, false, gradient), [], {}],
    ["fit_four_three", makeImage(200, 150, false, gradient), ["--aspect", "4:3"], { aspect: "4:3" }],
    ["fill_shrink", makeImage(1000, 700, false, gradient), ["--fill"], { framing: "fill" }],
    ["fill_top_band", makeImage(900, 1100, false, gradient),
     ["--fill", "--gravity", "top", "--keep-band"], { framing: "fill", gravity: "top", keepBand: true }],
    ["fit_right_alpha", makeImage(300, 500, true, translucent), ["--gravity", "right"],
     { gravity: "right" }],
    ["fill_left_alpha_four_three", makeImage(700, 240, true, translucent),
     ["--fill", "--gravity", "left", "--aspect", "4:3"],
     { framing: "fill", gravity: "left", aspect: "4:3" }],
    ["fit_bottom_wide_shrink", makeImage(2000, 300, false, gradient), ["--gravity", "bottom"],
     { gravity: "bottom" }],
    ["fill_blocks", makeImage(32, 16, false, blocks), ["--fill"], { framing: "fill" }],
    ["fit_blocks", makeImage(40, 30, false, blocks), [], {}],
    ["fit_tiny", makeImage(3, 2, false, gradient), [], {}],
];

// The cases for the same check in a browser (image_import_browser.sh), beside their PNGs and
// the native files.
writeFileSync(join(out, "cases.json"),
              JSON.stringify(cases.map(([name, , , options]) => ({ name, file: `${name}.png`,
                                                                   options }))));

const names = ["B1", "R1", "G1", "E1", "ALG"];
let failures = 0;
for (const [name, image, args, options] of cases) {
    const source = join(out, `${name}.png`), base = join(out, name);
    writeFileSync(source, png(image));
    execFileSync(tool, ["import", source, base, ...args], { stdio: ["ignore", "ignore", "inherit"] });
    const page = importer.importPixels(image.rgba.slice(), image.width, image.height, options);
    const differences = [];
    for (const ext of names) {
        const native = readFileSync(`${base}.${ext}`);
        const ours = page[ext];
        writeFileSync(`${base}.wasm.${ext}`, ours);
        let first = -1, count = 0;
        for (let i = 0; i < Math.max(native.length, ours.length); ++i)
            if (native[i] !== ours[i]) {
                if (first < 0) first = i;
                ++count;
            }
        if (count)
            differences.push(`${ext}: ${count} of ${native.length} bytes differ, the first at ` +
                             `${first} (native ${native[first]}, wasm ${ours[first]})`);
    }
    if (differences.length) {
        ++failures;
        console.log(`FAIL ${name} (${image.width} x ${image.height}, ${args.join(" ") || "fit"}):`);
        for (const d of differences) console.log(`  ${d}`);
        console.log(`  native ${base}.*, wasm ${base}.wasm.*`);
    } else {
        console.log(`ok   ${name}`);
    }
}

// What the page may get wrong is refused with the command's words.
const refusals = [
    [() => importer.importPixels(new Uint8Array(0), 0, 5, {}), "an empty image (0 x 5 pixels)"],
    [() => importer.importPixels(new Uint8Array(4), 10001, 10000, {}),
     "too large: 10001 x 10000 pixels, more than the 100 million"],
    [() => importer.importPixels(new Uint8Array(4), 1, 1, { gravity: "middle" }),
     "no such gravity: middle"],
    [() => importer.importPixels(new Uint8Array(3), 1, 1, {}), "3 bytes for 1 x 1 RGBA pixels"],
];
for (const [call, expected] of refusals) {
    let message = "(no error)";
    try {
        call();
    } catch (error) {
        message = error.message;
    }
    if (!message.includes(expected)) {
        ++failures;
        console.log(`FAIL refusal: expected "${expected}", got "${message}"`);
    }
}
// After a refusal the next import still works.
importer.importPixels(new Uint8Array(4 * 4).fill(200), 2, 2, {});

console.log(failures ? `${failures} failed` : "all the same as vilo-picture import");
process.exit(failures ? 1 : 0);
