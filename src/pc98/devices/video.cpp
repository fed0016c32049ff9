// The graphics pages, the access page, the display switch and the analog palette registers.
#include "pc98/video.h"

#include "pc98/pc98.h"

#include <cstring>

namespace pc98::video {
namespace {

// Not in the section vilo_state: a checkpoint copies them as blocks of their own.
Page pages[2];
uint64_t changes = 0;
uint64_t touches = 0;
WrittenStretches writtenStretches;
PC98_STATE bool on = false;
PC98_STATE PaletteLevels palette[16];
PC98_STATE uint8_t selectedEntry = 0;

// The byte at `column` of `row` of page `p` written (a pixel drawn).
inline void noteByte(const Page& p, int row, int column) {
    ++changes;
    if (&p == &pages[0])
        writtenStretches.rows[row][static_cast<unsigned>(column) / stretchBytes] = 1;
}

} // namespace

namespace detail {
Page* const pageArray = pages;
PC98_STATE int access = 0;
} // namespace detail

using detail::access;

void touch() {
    ++changes;
    ++touches;
}
uint64_t generation() {
    return changes;
}
uint64_t touchGeneration() {
    return touches;
}

void noteWritten(const Page& p, int offset, int count) {
    ++changes;
    if (&p != &pages[0] || count <= 0) return;
    const int end = offset + count - 1;
    const int lastRow = end / bytesPerRow;
    for (int row = offset / bytesPerRow; row <= lastRow; ++row) {
        const int rowStart = row * bytesPerRow;
        const int first = offset > rowStart ? (offset - rowStart) / stretchBytes : 0;
        const int last = end < rowStart + bytesPerRow - 1 ? (end - rowStart) / stretchBytes
                                                          : stretchesPerRow - 1;
        std::memset(writtenStretches.rows[row] + first, 1, static_cast<size_t>(last - first + 1));
    }
}

const WrittenStretches& written() {
    return writtenStretches;
}

void clearWritten() {
    std::memset(&writtenStretches, 0, sizeof writtenStretches);
}

void reset() {
    ++changes;
    ++touches;
    std::memset(pages, 0, sizeof pages);
    // Every byte of page 0 changed.
    noteWritten(pages[0], 0, planeBytes);
    access = 0;
    on = false;
    for (auto& e : palette) e = {};
    selectedEntry = 0;
}

Page& page(int index) {
    return pages[index & 1];
}
int accessPageIndex() {
    return access;
}
void selectAccessPage(int index) {
    access = index & 1;
}
bool displayOn() {
    return on;
}
void setDisplay(bool value) {
    if (on != value) ++changes;
    on = value;
}

namespace {

// A level register write; a new level changes what the monitor shows.
void setLevel(uint8_t& level, uint8_t value) {
    if (level != (value & 0x0F)) ++changes;
    level = value & 0x0F;
}

} // namespace

void selectPaletteEntry(uint8_t entry) {
    selectedEntry = entry & 0x0F;
}
void setGreen(uint8_t level) {
    setLevel(palette[selectedEntry].green, level);
}
void setRed(uint8_t level) {
    setLevel(palette[selectedEntry].red, level);
}
void setBlue(uint8_t level) {
    setLevel(palette[selectedEntry].blue, level);
}
const PaletteLevels& paletteEntry(int index) {
    return palette[index & 0x0F];
}

uint32_t paletteColour(int index) {
    const PaletteLevels& e = palette[index & 0x0F];
    return static_cast<uint32_t>(e.red * 17) << 16 | static_cast<uint32_t>(e.green * 17) << 8 |
           static_cast<uint32_t>(e.blue * 17);
}

int pixel(const Page& p, int x, int y) {
    int offset = y * bytesPerRow + (x >> 3);
    int bit = 7 - (x & 7);
    int colour = 0;
    for (int plane = 0; plane < planes; ++plane)
        colour |= ((p.plane[plane][offset] >> bit) & 1) << plane;
    return colour;
}

namespace {

// A colour's byte in each plane: all ones where the colour has the plane's bit.
struct PlaneValues {
    uint8_t value[planes];
};
PlaneValues planeValues(int colour) {
    PlaneValues v;
    for (int plane = 0; plane < planes; ++plane)
        v.value[plane] = static_cast<uint8_t>(-((colour >> plane) & 1));
    return v;
}

// Writes the bits of `mask` at `offset` in the four planes.
inline void writeBits(Page& p, int offset, uint8_t mask, const PlaneValues& v) {
    for (int plane = 0; plane < planes; ++plane) {
        uint8_t& b = p.plane[plane][offset];
        b = static_cast<uint8_t>((b & ~mask) | (v.value[plane] & mask));
    }
}

} // namespace

void setPixel(Page& p, int x, int y, int colour) {
    noteByte(p, y, x >> 3);
    writeBits(p, y * bytesPerRow + (x >> 3), static_cast<uint8_t>(0x80 >> (x & 7)),
              planeValues(colour));
}

int64_t drawLine(Page& p, const raster::LineWalk& start, int colour) {
    if (start.steps <= 0) return 0;
    raster::LineWalk walk = start; // a copy the page's bytes cannot alias
    ++changes;
    const bool shown = &p == &pages[0];
    const PlaneValues v = planeValues(colour);
    const int64_t steps = walk.steps;
    for (int64_t i = 0; i < steps; ++i) {
        const int column = walk.x >> 3;
        if (shown) writtenStretches.rows[walk.y][static_cast<unsigned>(column) / stretchBytes] = 1;
        writeBits(p, walk.y * bytesPerRow + column, static_cast<uint8_t>(0x80 >> (walk.x & 7)), v);
        walk.next();
    }
    return steps;
}

void fillBox(Page& p, int left, int top, int right, int bottom, int colour) {
    const int first = left >> 3, last = right >> 3;
    const auto firstMask = static_cast<uint8_t>(0xFF >> (left & 7));
    const auto lastMask = static_cast<uint8_t>(0xFF << (7 - (right & 7)));
    for (int y = top; y <= bottom; ++y) {
        const int row = y * bytesPerRow;
        for (int plane = 0; plane < planes; ++plane) {
            uint8_t* bytes = p.plane[plane] + row;
            const auto value = static_cast<uint8_t>(-((colour >> plane) & 1));
            const auto put = [&](int column, uint8_t mask) {
                bytes[column] = static_cast<uint8_t>((bytes[column] & ~mask) | (value & mask));
            };
            if (first == last) {
                put(first, firstMask & lastMask);
                continue;
            }
            put(first, firstMask);
            std::memset(bytes + first + 1, value, static_cast<size_t>(last - first - 1));
            put(last, lastMask);
        }
        noteWritten(p, row + first, last - first + 1);
    }
}

void complementPixel(Page& p, int x, int y) {
    int offset = y * bytesPerRow + (x >> 3);
    noteByte(p, y, x >> 3);
    uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
    for (int plane = 0; plane < planes; ++plane) p.plane[plane][offset] ^= mask;
}

} // namespace pc98::video
