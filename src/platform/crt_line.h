// The CRT BIOS line: a line or box outline drawn through the graphics display controller.
#pragma once

#include <cstdint>

// Places the 74-byte drawing block in the data segment.
void placeGdcBlock();
// INT 18h AH=47h from (x1, y1) to (x2, y2) with a 16-bit line pattern.
// - mode 1 clears the pixels of the pattern, mode 2 complements them, any other mode sets them.
// - box 0 draws a line; any other value draws a box outline.
void gdcLine(int x1, int y1, int x2, int y2, int pattern, int mode, int box);
