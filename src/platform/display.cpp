// The display hardware: the graphics GDC command port (A2h) and the access page port (A6h).
// Also the GDC status port (60h) with its vertical retrace flag.
#include "platform/display.h"

#include "pc98/pc98.h"

namespace {

constexpr uint16_t gdcCommandPort = 0xA2;
constexpr uint8_t displayOffCommand = 0x0C;
constexpr uint8_t displayOnCommand = 0x0D;
constexpr uint16_t accessPagePort = 0xA6;
constexpr uint16_t gdcStatusPort = 0x60;
constexpr uint8_t retraceBit = 0x20;

bool inRetrace() {
    return (pc98::inPort(gdcStatusPort) & retraceBit) != 0;
}

} // namespace

void graphicsDisplayOff() {
    pc98::outPort(gdcCommandPort, displayOffCommand);
}

void graphicsDisplayOn() {
    pc98::outPort(gdcCommandPort, displayOnCommand);
}

void setAccessPage(int page) {
    pc98::outPort(accessPagePort, static_cast<uint8_t>(page));
}

void waitVsync() {
    while (inRetrace()) {
    } // the end of a retrace in progress
    while (!inRetrace()) {
    } // the start of the next one
}
