// The mouse driver as the program uses it (INT 33h):
// - the presence test and the set-up call;
// - placing the pointer, showing and hiding it;
// - the poll that fills MouseState.
#pragma once

#include <cstdint>

// The last reading of the mouse; written only by mousePoll, zero before the first poll.
struct MouseState {
    int16_t leftDown;  // nonzero while the left button is down
    int16_t rightDown; // nonzero while the right button is down
    int16_t x;         // pointer position in screen coordinates
    int16_t y;
};

extern MouseState mouseState;

// The mouse state as the program starts: all zero.
void resetMouseState();

// Function 0: nonzero when a mouse driver is installed.
int mouseReset();
// Function 12h with BX = value; nothing is read back.
void mouseConfigure(int value);
// Function 4: the pointer to (x, y).
void mouseSetPosition(int x, int y);
// Function (visible + 2) mod 2. 1 shows the pointer. 0 (the driver's initialisation call) takes
// it off the screen.
void setMouseCursor(int visible);
// Function 3: the buttons and the position into mouseState.
void mousePoll();
