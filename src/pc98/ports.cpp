// I/O ports: the graphics display switch (A2h), the access page (A6h), the analog palette
// (A8h-AEh) and the GDC status with its retrace flag (60h).
#include "pc98/host_access.h"
#include "pc98/pc98.h"
#include "pc98/power_on.h"
#include "pc98/timing.h"
#include "pc98/trace.h"
#include "pc98/video.h"

namespace pc98 {
namespace {

int lastStatus = -1;

uint8_t gdcStatus() {
    // Bit 2: the command FIFO is empty; bit 5: vertical retrace.
    return static_cast<uint8_t>(0x04 | (timing::inRetrace(host().now()) ? 0x20 : 0x00));
}

} // namespace

void resetPorts() {
    lastStatus = -1;
}

uint8_t inPort(uint16_t port) {
    timing::CallScope scope;
    if (port != 0x60) return 0xFF;
    uint8_t status = gdcStatus();
    if (status == lastStatus) {
        timing::idleUntilFlagChange();
        status = gdcStatus();
    }
    if ((status & 0x20) && lastStatus >= 0 && !(lastStatus & 0x20)) trace::line("vsync");
    lastStatus = status;
    return status;
}

void outPort(uint16_t port, uint8_t value) {
    timing::CallScope scope;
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
    case 0xAA: video::setGreen(value); break;
    case 0xAC: video::setRed(value); break;
    case 0xAE: video::setBlue(value); break;
    default: break;
    }
}

} // namespace pc98
