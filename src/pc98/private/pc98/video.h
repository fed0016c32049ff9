// The graphics hardware: two pages of four bit planes (B, R, G, E), the access page, the display
// switch and the analog palette. Page 0 is always the one shown.
#pragma once

#include "pc98/raster.h"

#include <cstdint>

namespace pc98::video {

constexpr int planeBytes = 32000;
constexpr int planes = 4;
constexpr int bytesPerRow = 80;

struct Page {
    uint8_t plane[planes][planeBytes];
};
struct PaletteLevels {
    uint8_t green = 0, red = 0, blue = 0; // 0..15
};

// What accessPage reads. The LIO draws every line on the access page.
namespace detail {
extern Page* const pageArray; // the two pages
extern int access;            // the index of the access page
} // namespace detail

void reset();
Page& page(int index);
inline Page& accessPage() {
    return detail::pageArray[detail::access];
}
int accessPageIndex();
void selectAccessPage(int index);
bool displayOn();
void setDisplay(bool on);

// The analog palette: the entry the next level writes go to, and the levels of each entry.
void selectPaletteEntry(uint8_t entry);
void setGreen(uint8_t level);
void setRed(uint8_t level);
void setBlue(uint8_t level);
const PaletteLevels& paletteEntry(int index);
// 0x00RRGGBB of a palette entry as the monitor shows it (level x 17).
uint32_t paletteColour(int index);

// Counts changes to what the monitor shows: VRAM, palette, display switch, text screen, mouse
// pointer. So a frame with nothing new need not be drawn again. touch() is a change to the text
// screen, the function-key line or the pointer. VRAM writes are noted with noteWritten; setPixel,
// drawLine and complementPixel note their own.
void touch();
uint64_t generation();
// The changes made by touch() alone (the parts of the screen that are not VRAM or the palette).
uint64_t touchGeneration();

// VRAM bytes written: bytes [offset, offset + count) of the planes of `page`. A change; page 0's
// bytes are also kept in the written stretches until the compositor takes them.
void noteWritten(const Page& page, int offset, int count);
// The bytes of page 0 written since clearWritten, by stretches of eight. Byte s of a row is
// nonzero when bytes 8s to 8s + 7 of that row were written. Marking is a plain store a pixel, so
// a line drawn along a row makes no chain of loads and stores. A row's ten are padded to sixteen.
constexpr int rowsPerPlane = planeBytes / bytesPerRow;
constexpr int stretchBytes = 8;
constexpr int stretchesPerRow = bytesPerRow / stretchBytes;
struct WrittenStretches {
    uint8_t rows[rowsPerPlane][16];
};
const WrittenStretches& written();
void clearWritten();

// Colour index of a pixel of a page (B + 2R + 4G + 8E).
int pixel(const Page& page, int x, int y);
// Writes all four planes of a pixel from the colour's bits.
void setPixel(Page& page, int x, int y, int colour);
// Writes the pixels of a line walk in one colour, as setPixel would one by one; returns how many.
int64_t drawLine(Page& page, const raster::LineWalk& walk, int colour);
// Inverts the pixel in all four planes.
void complementPixel(Page& page, int x, int y);
// Writes every pixel of the box from (left, top) to (right, bottom), inclusive and on the page,
// as setPixel would one by one, a row's bytes at once.
void fillBox(Page& page, int left, int top, int right, int bottom, int colour);

} // namespace pc98::video
