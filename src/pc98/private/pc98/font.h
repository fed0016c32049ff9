// The text screen's font, embedded in the binary. It has 8 x 16 half-width glyphs for single
// bytes (JIS X 0201: ASCII and half-width katakana). It has 16 x 16 full-width glyphs for the
// double-byte characters of JIS X 0208.
#pragma once

#include <cstdint>

namespace pc98::font {

// 16 rows of one byte, bit 7 the leftmost pixel. Bytes without a glyph give a blank glyph.
const uint8_t* halfWidth(uint8_t code);
// 16 rows of two bytes (left half, right half), bit 7 of each byte the leftmost pixel. nullptr
// when the font has no glyph for this Shift-JIS code (lead << 8 | trail).
const uint8_t* fullWidth(uint16_t sjisCode);

} // namespace pc98::font
