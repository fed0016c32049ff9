// The program's calls of the mouse driver. The function number goes in AX, its arguments in BX,
// CX and DX. The poll returns the buttons in AX and BX and the position in CX and DX.
#include "platform/mouse_calls.h"

#include "pc98/pc98.h"

namespace {

constexpr uint8_t mouseInterrupt = 0x33;
constexpr uint16_t resetFunction = 0x00;
constexpr uint16_t pollFunction = 0x03;
constexpr uint16_t positionFunction = 0x04;
constexpr uint16_t setUpFunction = 0x12;

pc98::Regs mouseCall(uint16_t function, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    pc98::Regs r;
    r.ax = function;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pc98::callInterrupt(mouseInterrupt, r);
    return r;
}

} // namespace

PC98_STATE MouseState mouseState;

void resetMouseState() {
    mouseState = {};
}

int mouseReset() {
    return mouseCall(resetFunction).ax;
}

void mouseConfigure(int value) {
    mouseCall(setUpFunction, static_cast<uint16_t>(value));
}

void mouseSetPosition(int x, int y) {
    mouseCall(positionFunction, 0, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
}

void setMouseCursor(int visible) {
    mouseCall(static_cast<uint16_t>((visible + 2) % 2));
}

void mousePoll() {
    const pc98::Regs r = mouseCall(pollFunction);
    mouseState.leftDown = static_cast<int16_t>(r.ax);
    mouseState.rightDown = static_cast<int16_t>(r.bx);
    mouseState.x = static_cast<int16_t>(r.cx);
    mouseState.y = static_cast<int16_t>(r.dx);
}
