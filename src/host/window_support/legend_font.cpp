// The legend's font: the embedded glyph records, sorted by code point, looked up by halving.
#include "host/window_support/legend_font.h"

#include <cstddef>

extern "C" const uint8_t vilo_legend_font_start[];
extern "C" const uint8_t vilo_legend_font_end[];

namespace host {
namespace {

constexpr size_t headerSize = 8;  // "VLGF", version, count
constexpr size_t recordSize = 38; // code point, width, 0, 16 rows of two bytes
constexpr uint32_t replacement = 0xFFFD;

size_t glyphCount() {
    const size_t size = static_cast<size_t>(vilo_legend_font_end - vilo_legend_font_start);
    if (size < headerSize) return 0;
    const size_t count = vilo_legend_font_start[6] | vilo_legend_font_start[7] << 8;
    return (size - headerSize) / recordSize < count ? (size - headerSize) / recordSize : count;
}

const uint8_t* record(size_t i) {
    return vilo_legend_font_start + headerSize + i * recordSize;
}

uint32_t codeOf(const uint8_t* r) {
    return static_cast<uint32_t>(r[0] | r[1] << 8 | r[2] << 16) | static_cast<uint32_t>(r[3]) << 24;
}

const uint8_t* find(uint32_t codePoint) {
    size_t low = 0, high = glyphCount();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        const uint32_t code = codeOf(record(mid));
        if (code == codePoint) return record(mid);
        if (code < codePoint)
            low = mid + 1;
        else
            high = mid;
    }
    return nullptr;
}

} // namespace

bool LegendGlyph::lit(int x, int y) const {
    if (!rows || x < 0 || x >= width || y < 0 || y >= 16) return false;
    const unsigned bits = rows[2 * y] | rows[2 * y + 1] << 8;
    return (bits >> (15 - x)) & 1;
}

bool legendHasGlyph(uint32_t codePoint) {
    return find(codePoint) != nullptr;
}

LegendGlyph legendGlyph(uint32_t codePoint) {
    const uint8_t* r = find(codePoint);
    if (!r) r = find(replacement);
    LegendGlyph g;
    if (!r) return g;
    g.width = r[4];
    g.rows = r + 6;
    return g;
}

} // namespace host
