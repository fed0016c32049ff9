// Importing a decoded image as a vilo picture in the page: image_import.wasm (the framing,
// resampling and quantising of vilo-picture import) driven from JavaScript. An ES module for the
// browser and for node alike.
//
//   const importer = await loadImageImporter(new URL("image_import.wasm", import.meta.url));
//   const files = importer.importImageData(imageData, { framing: "fill", gravity: "top" });
//   // or, in the browser, straight from a file: await importer.importBlob(file, options)
//   // files: { B1, R1, G1, E1 } (32,000 bytes each) and ALG (96 bytes), all Uint8Arrays

const gravities = ["center", "top", "bottom", "left", "right"];
const planeNames = ["B1", "R1", "G1", "E1"];
const planeBytes = 32000;
const paletteBytes = 96;

// The few WASI calls the module's C library links (its error output): nothing is written
// anywhere, so each says the descriptor is bad.
const badDescriptor = 8;
const wasiStubs = {
    fd_close: () => badDescriptor,
    fd_seek: () => badDescriptor,
    fd_write: () => badDescriptor,
};

async function compile(source) {
    if (source instanceof WebAssembly.Module) return source;
    if (source instanceof ArrayBuffer || ArrayBuffer.isView(source))
        return WebAssembly.compile(source);
    const response = source instanceof Response ? source : await fetch(source);
    if (!response.ok) throw new Error(`cannot load the image importer: ${response.status}`);
    if (WebAssembly.compileStreaming &&
        (response.headers.get("Content-Type") || "").startsWith("application/wasm"))
        return WebAssembly.compileStreaming(response);
    return WebAssembly.compile(await response.arrayBuffer());
}

// Options as vilo-picture import takes them: framing "fit" (default) or "fill"; gravity
// "center" (default), "top", "bottom", "left" or "right"; aspect "square" (default) or "4:3";
// keepBand true to keep rows 384 to 399 colour 0.
function optionCodes(options = {}) {
    const framing = options.framing ?? "fit";
    if (framing !== "fit" && framing !== "fill") throw new Error(`no such framing: ${framing}`);
    const gravity = gravities.indexOf(options.gravity === "centre" ? "center"
                                                                   : options.gravity ?? "center");
    if (gravity < 0) throw new Error(`no such gravity: ${options.gravity}`);
    const aspect = options.aspect ?? "square";
    if (aspect !== "square" && aspect !== "4:3") throw new Error(`no such aspect: ${aspect}`);
    return [framing === "fill" ? 1 : 0, gravity, aspect === "4:3" ? 1 : 0, options.keepBand ? 1 : 0];
}

// `source`: the module's URL, a Response, its bytes or a compiled WebAssembly.Module. Each
// import runs in an instance of its own, so that the memory a large image took goes with it.
export async function loadImageImporter(source) {
    const module = await compile(source);

    // The picture files of `width` x `height` straight-alpha RGBA pixels (sRGB, top row first).
    function importPixels(rgba, width, height, options) {
        const codes = optionCodes(options);
        if (!Number.isInteger(width) || !Number.isInteger(height))
            throw new Error(`not a size: ${width} x ${height}`);
        const size = width * height * 4;
        const e = new WebAssembly.Instance(module, { wasi_snapshot_preview1: wasiStubs }).exports;
        if (e._initialize) e._initialize();
        const lastError = () => {
            const text = new Uint8Array(e.memory.buffer, e.vilo_picture_error());
            return new TextDecoder().decode(text.subarray(0, text.indexOf(0)));
        };
        const at = e.vilo_picture_pixels(width, height);
        if (!at) throw new Error(lastError());
        if (rgba.length !== size)
            throw new Error(`${rgba.length} bytes for ${width} x ${height} RGBA pixels`);
        new Uint8Array(e.memory.buffer, at, size).set(rgba);
        if (e.vilo_picture_import(...codes) !== 0) throw new Error(lastError());
        // Copied out of the instance's memory, which goes with it.
        const all = new Uint8Array(e.memory.buffer, e.vilo_picture_files(),
                                   e.vilo_picture_files_size()).slice();
        const files = {};
        planeNames.forEach((name, p) => {
            files[name] = all.subarray(p * planeBytes, (p + 1) * planeBytes);
        });
        files.ALG = all.subarray(4 * planeBytes, 4 * planeBytes + paletteBytes);
        return files;
    }

    const importImageData = (imageData, options) =>
        importPixels(imageData.data, imageData.width, imageData.height, options);
    return {
        importPixels,
        importImageData,
        // In the browser: a file of any format it decodes (see imageDataFromBlob).
        importBlob: async (blob, options) => importImageData(await imageDataFromBlob(blob), options),
    };
}

// The straight-alpha pixels of `bitmap` (made with premultiplyAlpha "none") through WebGL, which
// hands them over as decoded; null when WebGL is missing or the image is larger than its textures.
function pixelsThroughWebGL(bitmap) {
    const canvas = new OffscreenCanvas(1, 1);
    const gl = canvas.getContext("webgl", { premultipliedAlpha: false, antialias: false });
    if (!gl) return null;
    const limit = gl.getParameter(gl.MAX_TEXTURE_SIZE);
    if (bitmap.width > limit || bitmap.height > limit) return null;
    const texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
    const framebuffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    let pixels = null;
    if (gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE) {
        pixels = new Uint8ClampedArray(bitmap.width * bitmap.height * 4);
        // Row 0 of the texture is the image's top row, and readPixels starts at row 0.
        gl.readPixels(0, 0, bitmap.width, bitmap.height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
        if (gl.getError() !== gl.NO_ERROR) pixels = null;
    }
    gl.deleteFramebuffer(framebuffer);
    gl.deleteTexture(texture);
    gl.getExtension("WEBGL_lose_context")?.loseContext();
    return pixels;
}

// In the browser: a file of any format it decodes, upright by its orientation, converted to sRGB
// by its colour profile, as straight-alpha RGBA ImageData. A 2D canvas keeps its pixels
// premultiplied by their alpha, which changes the colour of translucent pixels by rounding, so
// the pixels come through WebGL where it serves, and through a canvas otherwise.
export async function imageDataFromBlob(blob) {
    const bitmap = await createImageBitmap(blob, {
        imageOrientation: "from-image",
        premultiplyAlpha: "none",
        colorSpaceConversion: "default",
    });
    try {
        const pixels = pixelsThroughWebGL(bitmap);
        if (pixels) return new ImageData(pixels, bitmap.width, bitmap.height);
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext("2d", { colorSpace: "srgb", willReadFrequently: true });
        context.drawImage(bitmap, 0, 0);
        return context.getImageData(0, 0, bitmap.width, bitmap.height, { colorSpace: "srgb" });
    } finally {
        bitmap.close();
    }
}
