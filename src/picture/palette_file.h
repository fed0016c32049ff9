// The palette file: 48 little-endian signed words of hue, saturation and value.
// They are read into a palette's red, green and blue levels.
#pragma once

#include "picture/palette.h"

// Reads the palette file at path (a DOS name). Converts its 16 entries into palette, entry 0
// first. Returns 0, with palette untouched, when the file cannot be opened; otherwise 1. It does
// not write the hardware. These entries keep their levels:
// - an entry whose three words are not all in the file;
// - an entry whose hue lies outside 0 to 359 (sector outside 0 to 5).
int loadPaletteFile(const char* path, Palette& palette);
