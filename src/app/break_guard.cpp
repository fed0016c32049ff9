// The break guard: its installed flag, and the break vector it replaced.
// Vector 23h is swapped through the DOS services that get (AH = 35h) and set (AH = 25h) an
// interrupt vector.
#include "app/break_guard.h"

#include "pc98/pc98.h"

#include <cstdint>

namespace {

constexpr uint8_t dos = 0x21;
constexpr uint8_t getVector = 0x35;
constexpr uint8_t setVector = 0x25;
constexpr uint8_t breakVector = 0x23;

PC98_STATE int16_t installed = 0;
PC98_STATE pc98::FarAddress previousBreakVector;

void setBreakVector(pc98::FarAddress address) {
    pc98::Regs r;
    r.ax = pc98::pair(setVector, breakVector);
    r.ds = address.segment;
    r.dx = address.offset;
    pc98::callInterrupt(dos, r);
}

pc98::FarAddress currentBreakVector() {
    pc98::Regs r;
    r.ax = pc98::pair(getVector, breakVector);
    pc98::callInterrupt(dos, r);
    return {r.es, r.bx};
}

} // namespace

void resetBreakGuard() {
    installed = 0;
    previousBreakVector = {};
}

int installBreakGuard() {
    if (installed != 0) return 0;
    installed = 1;
    // On the PC-9801, interrupts are disabled around the swap. So no break arrives while vector
    // 23h is half written. Here the machine takes a break only between two calls.
    previousBreakVector = currentBreakVector();
    setBreakVector(pc98::interruptRoutine(breakHandler));
    return 1;
}

int removeBreakGuard() {
    if (installed != 1) return 0;
    installed = 0;
    // Interrupts disabled around the swap, as in installBreakGuard.
    setBreakVector(previousBreakVector);
    return 1;
}

void breakHandler(pc98::Regs&) {}
