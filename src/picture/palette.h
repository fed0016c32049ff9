// The palette model: the palette types, the default palette and the working palette.
// Also the two operations that write the analog palette registers.
#pragma once

#include <cstdint>

// The levels of one colour, red, green and blue, each 0 to 15.
struct PaletteEntry {
    int8_t red;
    int8_t green;
    int8_t blue;
};

constexpr int paletteSize = 16;

// The colours of the 16 colour indices, entry i at bytes 3i to 3i + 2.
struct Palette {
    PaletteEntry entry[paletteSize];
};
static_assert(sizeof(Palette) == 3 * paletteSize);

extern const Palette defaultPalette;
// The palette of the run. Whoever changes it writes the changed entries to the hardware.
extern Palette workingPalette;

// The working palette as the program starts: all entries black.
// Start-up then copies the default palette into it.
void resetWorkingPalette();

// Writes one entry of the hardware palette. First the entry number (index mod 16), then the
// green, red and blue levels.
void setPaletteRegister(int index, int red, int green, int blue);
// Writes all 16 entries of a palette to the hardware, entry 0 first.
void applyPalette(const Palette& palette);
