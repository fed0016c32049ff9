// The screen as the program hands it to the page: 640 x 400 words of 0x00RRGGBB.
export const screenWidth = 640;
export const screenHeight = 400;

// The program's 640 x 400 pixels of 0x00RRGGBB, as the bytes R, G, B, 255 of ImageData
// (little-endian words 0xFFBBGGRR). Done on the page's thread: the worker only copies the screen,
// so that its time goes to the program.
export function rgbaOf(screen) {
    const source = new Uint32Array(screen);
    const rgba = new Uint8ClampedArray(screenWidth * screenHeight * 4);
    const words = new Uint32Array(rgba.buffer);
    for (let i = 0; i < source.length; ++i) {
        const p = source[i];
        words[i] = 0xFF000000 | (p & 0xFF) << 16 | (p & 0xFF00) | (p >>> 16 & 0xFF);
    }
    return rgba;
}
