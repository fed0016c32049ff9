// The host's own font for the legend: assets/legend_font.bin, made from GNU Unifont by
// tools/make_legend_font.py. It holds printable ASCII, the symbols and the characters of the
// message table. Glyphs are 16 pixels high, 8 or 16 wide. It is not the PC-9801's font: the legend
// is the host's.
#pragma once

#include <cstdint>

namespace host {

struct LegendGlyph {
    int width = 0; // 8 or 16 pixels
    const uint8_t* rows =
        nullptr; // 16 rows of two bytes (little-endian u16, bit 15 the leftmost pixel)
    bool lit(int x, int y) const; // the pixel at column x, row y
};

// The glyph of a code point. The replacement character's for one the font lacks.
LegendGlyph legendGlyph(uint32_t codePoint);
// Whether the font has a glyph of its own for the code point.
bool legendHasGlyph(uint32_t codePoint);

} // namespace host
