// An image of any format the browser decodes (PNG, JPEG, WebP, GIF, ...) opened onto the drive
// becomes a plane picture of the same name, framed and quantised as `vilo-picture import` does
// it (image_import.wasm, loaded the first time it is needed): NAME.B1, .R1, .G1, .E1 and .ALG,
// which F7's NAME loads.
import { loadImageImporter } from './image_import.js';

let importer = null;

// The picture's name on the drive: the file's name without its extension.
function pictureName(fileName) {
    const dot = fileName.lastIndexOf('.');
    const name = (dot > 0 ? fileName.slice(0, dot) : fileName).trim();
    return name === '' ? 'PICTURE' : name;
}

// The plane files [{name, data}] of the image `file` (a File).
export async function importImage(file) {
    importer ??= loadImageImporter(new URL('image_import.wasm', import.meta.url));
    const files = await (await importer).importBlob(file, { framing: 'fit' });
    const name = pictureName(file.name);
    return ['B1', 'R1', 'G1', 'E1', 'ALG'].map((part) => ({ name: `${name}.${part}`, data: files[part] }));
}
