// The LIO graphics BIOS as the program uses it: its work area and its interrupt vectors.
// Also the calls GINIT, GSCREEN, GVIEW, GCOLOR1, GCLS and GLINE with their parameter blocks.
#pragma once

#include <cstdint>

// The LIO work area: 5,136 bytes of the near heap, kept for the run. Parameter blocks are
// written at offset 0 of its work segment.
struct LioWorkArea {
    uint16_t block;   // its offset in the data segment; 0 until lioInstall has taken it
    uint16_t segment; // the work segment: the data segment + block / 16 + 1
};
extern LioWorkArea lioWorkArea;

// Places the LIO's static data in the data segment: the 4-byte pattern block, and the interrupt
// return that vector C5h is pointed at.
void placeLioData();
// The offset of the pattern block in the data segment, the pattern argument of every lioLine.
uint16_t lioPatternBlock();

// Takes the work area from the heap.
// Points vectors A0h to AFh and CEh at the ROM's entries, and C5h at a do-nothing handler.
// It keeps the vectors it replaces. Then it calls GINIT.
// Returns 1, or 0 when there is no memory for the work area (nothing is changed then).
int lioInstall();
// Puts back the vectors that lioInstall replaced; nothing when it did not install.
void lioRestoreVectors();

// Interrupt n with DS = the work segment and BX = 0; returns AL.
int lioCall(int n);
// GSCREEN with its four parameter bytes, then the whole screen as the view.
void lioScreen(int mode, int screenSwitch, int activePage, int displayPage);
// GVIEW: the view port from (x1, y1) to (x2, y2), no area colour, no border colour.
void lioView(int x1, int y1, int x2, int y2);
// GCOLOR1: background, foreground and palette mode; the border colour left as it is.
void lioColor(int background, int foreground, int paletteMode);
// GCLS: the access page (within the view) in the background colour.
void lioClear();
// GLINE from (x1, y1) to (x2, y2) in a colour.
// - `kind` 0 draws a line, 2 a solid box, 5 a box filled with colour s.
// - `pattern` is the pattern block's offset in the data segment.
void lioLine(int x1, int y1, int x2, int y2, int colour, int kind, int s, uint16_t pattern);
