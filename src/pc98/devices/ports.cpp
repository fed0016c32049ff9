// I/O ports: the graphics display switch (A2h), the access page (A6h), the analog palette
// (A8h-AEh) and the GDC status with its retrace flag (60h).
#include "pc98/host_access.h"
#include "pc98/pace.h"
#include "pc98/pc98.h"
#include "pc98/power_on.h"
#include "pc98/timing.h"
#include "pc98/trace.h"
#include "pc98/video.h"

namespace pc98 {
namespace {

int lastStatus = -1;
uint64_t lastSeen = 0; // the time the flag in lastStatus was seen

uint8_t gdcStatus(uint64_t t) {
    // Bit 2: the command FIFO is empty; bit 5: vertical retrace.
    return static_cast<uint8_t>(0x04 | (timing::inRetrace(t) ? 0x20 : 0x00));
}

} // namespace

void resetPorts() {
    lastStatus = -1;
    lastSeen = 0;
}

// A program polls the flag without pause and sees every change. Here a poll that finds no change
// sleeps until the next one, and a host can wake later than asked. So a phase of the flag slept
// through whole is still reported, as the next read. A wait for each retrace then loses none to
// a late wake-up. After a sleep of a frame or more (a suspended host) the flag simply resumes.
uint8_t inPort(uint16_t port) {
    timing::CallScope scope;
    pace::charge(pace::costs.portRead);
    if (port != 0x60) return 0xFF;
    uint64_t t = timing::now();
    uint8_t status = gdcStatus(t);
    if (status == lastStatus) {
        timing::idleUntilFlagChange();
        t = timing::now();
        status = gdcStatus(t);
    }
    if (lastStatus >= 0) {
        const uint64_t next = timing::nextFlagChange(lastSeen); // the phase after the last seen
        if (next <= t && timing::nextFlagChange(next) <= t && t - next < timing::frameNs) {
            status = static_cast<uint8_t>(lastStatus ^ 0x20);
            t = next;
        }
    }
    if ((status & 0x20) && lastStatus >= 0 && !(lastStatus & 0x20)) trace::line("vsync");
    lastSeen = t;
    lastStatus = status;
    return status;
}

void outPort(uint16_t port, uint8_t value) {
    timing::CallScope scope;
    pace::charge(pace::costs.portWrite);
    trace::line("out %02X %02X", port, value);
    switch (port) {
    case 0xA2:
        if (value == 0x0C) {
            host().displaySwitchedOff();
            video::setDisplay(false);
        } else if (value == 0x0D) {
            video::setDisplay(true);
        }
        break;
    case 0xA6: video::selectAccessPage(value & 1); break;
    case 0xA8: video::selectPaletteEntry(value); break;
    case 0xAA:
        video::setGreen(value);
        timing::notePaletteWrite();
        break;
    case 0xAC:
        video::setRed(value);
        timing::notePaletteWrite();
        break;
    case 0xAE:
        video::setBlue(value);
        timing::notePaletteWrite();
        break;
    default: break;
    }
}

} // namespace pc98
