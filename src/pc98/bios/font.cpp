// The text font: finds glyphs in the embedded assets/font16.bin (cmake/Embed.cmake) and
// checks its header once.
//
// The file, little-endian:
//   a 16-byte header: "VFNT", u16 version 1, u16 half-width count 256, u16 rows 94, u16 cells 94,
//   u32 0;
//   256 half-width glyphs of 16 bytes, by single-byte code;
//   94 x 94 full-width glyphs of 32 bytes, by JIS X 0208 row (ku) and cell (ten).
#include "pc98/font.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
extern const uint8_t vilo_font16_start[];
extern const uint8_t vilo_font16_end[];
}

namespace pc98::font {
namespace {

constexpr size_t headerSize = 16;
constexpr size_t halfCount = 256;
constexpr size_t halfSize = 16;
constexpr int rowCount = 94;
constexpr int cellCount = 94;
constexpr size_t fullSize = 32;
constexpr size_t fileSize =
    headerSize + halfCount * halfSize + size_t{rowCount} * cellCount * fullSize;

unsigned u16(const uint8_t* p) {
    return p[0] | p[1] << 8;
}

// The embedded file, after checking that it is the one this code reads. A wrong file is a
// build fault, so it stops the program rather than drawing garbage.
const uint8_t* data() {
    static const uint8_t* const checked = [] {
        const uint8_t* p = vilo_font16_start;
        const auto size = static_cast<size_t>(vilo_font16_end - vilo_font16_start);
        if (size != fileSize || std::memcmp(p, "VFNT", 4) != 0 || u16(p + 4) != 1 ||
            u16(p + 6) != halfCount || u16(p + 8) != rowCount || u16(p + 10) != cellCount) {
            std::fprintf(
                stderr, "vilo: the embedded font (%zu bytes) is not a version 1 VFNT file\n", size);
            std::abort();
        }
        return p;
    }();
    return checked;
}

// JIS X 0208 row (ku) and cell (ten), 1-94 each, of a Shift-JIS code; false for codes outside
// JIS X 0208 (user-defined F0h-F9h, IBM extensions FAh-FCh, bad bytes).
bool jisOf(uint16_t sjis, int& ku, int& ten) {
    const int lead = sjis >> 8;
    const int trail = sjis & 0xFF;
    if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return false;
    int rowPair; // ku = 2 * rowPair + 1 or + 2
    if (lead >= 0x81 && lead <= 0x9F) {
        rowPair = lead - 0x81;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        rowPair = lead - 0xC1;
    } else {
        return false;
    }
    if (trail >= 0x9F) {
        ku = 2 * rowPair + 2;
        ten = trail - 0x9E;
    } else {
        ku = 2 * rowPair + 1;
        ten = trail - 0x3F - (trail > 0x7F ? 1 : 0);
    }
    return true;
}

} // namespace

const uint8_t* halfWidth(uint8_t code) {
    return data() + headerSize + code * halfSize;
}

// NEC's row-13 symbols (8740h-879Ch) map to ku 13 like any other row; the font has no
// glyphs there, so they give nullptr as other empty cells do.
const uint8_t* fullWidth(uint16_t sjisCode) {
    int ku = 0;
    int ten = 0;
    if (!jisOf(sjisCode, ku, ten)) return nullptr;
    const uint8_t* glyph = data() + headerSize + halfCount * halfSize +
                           static_cast<size_t>((ku - 1) * cellCount + (ten - 1)) * fullSize;
    for (size_t i = 0; i < fullSize; ++i) {
        if (glyph[i] != 0) return glyph;
    }
    return nullptr;
}

} // namespace pc98::font
