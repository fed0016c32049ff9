// The mouse driver behind INT 33h: buttons, position and the pointer's visibility. The display
// draws the pointer over the screen; VRAM never holds it.
#include "pc98/mouse.h"

#include "pc98/pc98.h"

#include "pc98/keyboard.h"
#include "pc98/timing.h"
#include "pc98/trace.h"
#include "pc98/video.h"

namespace pc98::mouse {
namespace {

struct Reading {
    bool left, right;
    int x, y;
    bool operator==(const Reading&) const = default;
};

PC98_STATE bool resident = false;
PC98_STATE bool used = false; // function 0 was called
PC98_STATE bool visible = false;
Reading state{false, false, 320, 200};
PC98_STATE Reading lastReported{false, false, -1, -1};
PC98_STATE uint64_t lastGeneration = ~0ull;
PC98_STATE uint64_t lastBytesRead = 0; // the keyboard's bytes read at the last position read
PC98_STATE bool warpPending = false;

int clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

} // namespace

void reset(bool installed) {
    resident = installed;
    used = false;
    visible = false;
    state = {false, false, 320, 200};
    lastReported = {false, false, -1, -1};
    lastGeneration = ~0ull;
    lastBytesRead = 0;
    warpPending = false;
}

void service(Regs& r) {
    switch (r.ax) {
    case 0x0000:
        video::touch();
        used = true;
        visible = false;
        r.ax = 0xFFFF;
        r.bx = 2;
        trace::line("mouse 0 reset -> AX=FFFF");
        break;
    case 0x0001:
        video::touch();
        visible = true;
        trace::line("mouse 1 show");
        break;
    case 0x0002:
        video::touch();
        visible = false;
        trace::line("mouse 2 hide");
        break;
    case 0x0003: {
        // A reading equal to the last, with no input since, is a wait for input. Not so when
        // keys typed ahead wait in the buffer and the program has read some since the last
        // reading: it is reading them in between, so something is pending. Keys that lie unread
        // while the program polls the mouse alone do not keep it from waiting.
        const bool readingKeys = !keyboard::empty() && keyboard::bytesRead() != lastBytesRead;
        if (state == lastReported && timing::inputGeneration() == lastGeneration && !readingKeys)
            timing::idleForInput();
        lastReported = state;
        lastGeneration = timing::inputGeneration();
        lastBytesRead = keyboard::bytesRead();
        r.ax = state.left ? 0xFFFF : 0;
        r.bx = state.right ? 0xFFFF : 0;
        r.cx = static_cast<uint16_t>(state.x);
        r.dx = static_cast<uint16_t>(state.y);
        trace::line("mouse 3 -> left %d right %d x %d y %d", state.left, state.right, state.x,
                    state.y);
        break;
    }
    case 0x0004:
        state.x = clamp(static_cast<int16_t>(r.cx), 0, 639);
        state.y = clamp(static_cast<int16_t>(r.dx), 0, 399);
        warpPending = true;
        trace::line("mouse 4 position x %d y %d", state.x, state.y);
        break;
    case 0x0012: trace::line("mouse 12 set-up BX=%04X", r.bx); break;
    default: trace::line("mouse %X not provided", r.ax); break;
    }
}

void moveTo(int x, int y) {
    video::touch();
    state.x = clamp(x, 0, 639);
    state.y = clamp(y, 0, 399);
}

void button(int index, bool down) {
    if (index == 0)
        state.left = down;
    else
        state.right = down;
}

bool pointerShown(int& x, int& y) {
    x = state.x;
    y = state.y;
    return resident && visible;
}

bool inUse() {
    return used;
}

bool lastReadingUp() {
    return !lastReported.left && !lastReported.right;
}

bool takeWarp(int& x, int& y) {
    if (!warpPending) return false;
    warpPending = false;
    x = state.x;
    y = state.y;
    return true;
}

} // namespace pc98::mouse
