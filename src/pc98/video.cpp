// The graphics pages, the access page, the display switch and the analog palette registers.
#include "pc98/video.h"

#include <cstring>

namespace pc98::video {
namespace {

Page pages[2];
int access = 0;
uint64_t changes = 0;
uint64_t touches = 0;
WrittenRows writtenRows;
bool on = false;
PaletteLevels palette[16];
uint8_t selectedEntry = 0;

// Byte columns [first, last] of `row` of page 0 written.
void noteRow(int row, int first, int last) {
    WrittenRows& w = writtenRows;
    if (row < w.top) w.top = row;
    if (row > w.bottom) w.bottom = row;
    if (first < w.first[row]) w.first[row] = static_cast<uint8_t>(first);
    if (last > w.last[row]) w.last[row] = static_cast<uint8_t>(last);
}

// One byte of page `p` written.
void noteByte(const Page& p, int offset) {
    ++changes;
    if (&p != &pages[0]) return;
    const int row = offset / bytesPerRow;
    const int column = offset % bytesPerRow;
    noteRow(row, column, column);
}

} // namespace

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
        noteRow(row, offset > rowStart ? offset - rowStart : 0,
                end < rowStart + bytesPerRow - 1 ? end - rowStart : bytesPerRow - 1);
    }
}

const WrittenRows& written() {
    return writtenRows;
}

void clearWritten() {
    WrittenRows& w = writtenRows;
    for (int row = w.top; row <= w.bottom; ++row) {
        w.first[row] = bytesPerRow;
        w.last[row] = 0;
    }
    w.top = rowsPerPlane;
    w.bottom = -1;
}

void reset() {
    ++changes;
    ++touches;
    std::memset(pages, 0, sizeof pages);
    // Every byte of page 0 changed; the rows' bounds start out cleared.
    for (int row = 0; row < rowsPerPlane; ++row) {
        writtenRows.first[row] = bytesPerRow;
        writtenRows.last[row] = 0;
    }
    writtenRows.top = rowsPerPlane;
    writtenRows.bottom = -1;
    noteWritten(pages[0], 0, planeBytes);
    access = 0;
    on = false;
    for (auto& e : palette) e = {};
    selectedEntry = 0;
}

Page& page(int index) {
    return pages[index & 1];
}
Page& accessPage() {
    return pages[access];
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

void setPixel(Page& p, int x, int y, int colour) {
    int offset = y * bytesPerRow + (x >> 3);
    noteByte(p, offset);
    uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
    for (int plane = 0; plane < planes; ++plane) {
        uint8_t bit = static_cast<uint8_t>(-((colour >> plane) & 1)) & mask;
        uint8_t& b = p.plane[plane][offset];
        b = static_cast<uint8_t>((b & ~mask) | bit);
    }
}

void complementPixel(Page& p, int x, int y) {
    int offset = y * bytesPerRow + (x >> 3);
    noteByte(p, offset);
    uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
    for (int plane = 0; plane < planes; ++plane) p.plane[plane][offset] ^= mask;
}

} // namespace pc98::video
