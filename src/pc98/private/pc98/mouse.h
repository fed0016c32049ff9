// The mouse driver (INT 33h): presence and reset (0), show (1), hide (2), buttons and position
// (3), set position (4), and the set-up call 12h. The pointer is drawn by the display, never into
// VRAM.
#pragma once

#include "pc98/pc98.h"

namespace pc98::mouse {

// installed: whether the driver is resident (INT 33h vector set).
void reset(bool installed);
void service(Regs& regs);
void moveTo(int x, int y);
void button(int index, bool down); // 0 left, 1 right
bool pointerShown(int& x, int& y);
// A request to move the host's pointer, set by function 4; cleared when taken.
bool takeWarp(int& x, int& y);
// Whether the program has reset the driver (function 0) since power-on.
bool inUse();
// Whether the last reading the program took (function 3) had both buttons up.
bool lastReadingUp();

} // namespace pc98::mouse
