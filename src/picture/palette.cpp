// The palette model: the default palette, the working palette, and the analog palette registers.
// The registers are: entry number A8h, then green AAh, red ACh, blue AEh.
#include "picture/palette.h"

#include "pc98/pc98.h"

namespace {

constexpr uint16_t entryPort = 0xA8;
constexpr uint16_t greenPort = 0xAA;
constexpr uint16_t redPort = 0xAC;
constexpr uint16_t bluePort = 0xAE;

} // namespace

// Red, green and blue of the colour indices 0 to 15.
const Palette defaultPalette = {{
    {0, 0, 0},    // 0
    {0, 0, 12},   // 1
    {12, 0, 0},   // 2
    {12, 0, 12},  // 3
    {0, 12, 0},   // 4
    {0, 12, 12},  // 5
    {12, 12, 0},  // 6
    {7, 7, 7},    // 7
    {12, 12, 12}, // 8
    {0, 0, 15},   // 9
    {15, 0, 0},   // 10
    {15, 0, 15},  // 11
    {0, 15, 0},   // 12
    {0, 15, 15},  // 13
    {15, 15, 0},  // 14
    {15, 15, 15}, // 15
}};

PC98_STATE Palette workingPalette;

void resetWorkingPalette() {
    workingPalette = Palette{};
}

void setPaletteRegister(int index, int red, int green, int blue) {
    pc98::outPort(entryPort, static_cast<uint8_t>(index % paletteSize));
    pc98::outPort(greenPort, static_cast<uint8_t>(green));
    pc98::outPort(redPort, static_cast<uint8_t>(red));
    pc98::outPort(bluePort, static_cast<uint8_t>(blue));
}

void applyPalette(const Palette& palette) {
    for (int i = 0; i < paletteSize; ++i) {
        const PaletteEntry& e = palette.entry[i];
        setPaletteRegister(i, e.red, e.green, e.blue);
    }
}
