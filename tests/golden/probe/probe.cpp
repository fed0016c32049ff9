// A stand-in program for the end-to-end goldens: it talks to the machine only through the
// program's seam and shows what arrives — keys through the default key table and through a table
// of its own, mouse readings, typed Shift-JIS — while drawing on the graphics screen and the text
// screen. Each key read is echoed as its code in hex.
#include "pc98/dos_crt.h"
#include "pc98/pc98.h"

#include <cstring>

namespace {

void echoKeysUntil(int last) {
    for (;;) {
        int c = pc98::conGetch();
        pc98::conPrintf("[%02X]", c);
        if (c == last) break;
    }
    pc98::conPrintf("\n");
}

void transferKeyTable(uint8_t function, uint16_t offset) {
    pc98::Regs r;
    r.ax = 0;
    r.cx = function;
    r.ds = pc98::dataSegment();
    r.dx = offset;
    pc98::callInterrupt(0xDC, r);
}

void drawBands() {
    static const uint16_t planes[4] = {0xA800, 0xB000, 0xB800, 0xE000};
    // Sixteen vertical bands, one per colour, from y 32 to 199.
    for (int y = 32; y < 200; ++y)
        for (int band = 0; band < 16; ++band)
            for (int b = 0; b < 5; ++b)
                for (int p = 0; p < 4; ++p)
                    pc98::pokeByte(planes[p], static_cast<uint16_t>(y * 80 + band * 5 + b),
                                   (band >> p) & 1 ? 0xFF : 0x00);
}

} // namespace

int programMain(int argc, char** argv) {
    pc98::outPort(0xA2, 0x0C);
    for (int i = 0; i < 16; ++i) {
        pc98::outPort(0xA8, static_cast<uint8_t>(i));
        pc98::outPort(0xAA, static_cast<uint8_t>(i & 4 ? 15 : 3));
        pc98::outPort(0xAC, static_cast<uint8_t>(i & 2 ? 15 : 3));
        pc98::outPort(0xAE, static_cast<uint8_t>(i & 1 ? 15 : 3));
    }
    drawBands();
    pc98::outPort(0xA2, 0x0D);
    pc98::conPrintf("\x1b[2J\x1b[>1hprobe %d %s\n", argc, argc > 1 ? argv[1] : "-");
    pc98::conPrintf(
        "\x1b[7;36m reverse \x1b[37m \x1b[5;33mblink\x1b[37m \x96\xd1\x82\xcc\x90\x46\n");

    echoKeysUntil('q'); // the default key table

    uint16_t table = pc98::reserveStatic(386);
    uint8_t* bytes = pc98::farPointer(pc98::dataSegment(), table, 386);
    std::memset(bytes, 0, 386);
    bytes[0] = 2;           // F1
    bytes[320 + 6 * 4] = 5; // the up arrow
    transferKeyTable(0x0D, table);
    echoKeysUntil('q');

    pc98::Regs r;
    pc98::callInterrupt(0x33, r);
    r = {};
    r.ax = 1;
    pc98::callInterrupt(0x33, r);
    for (;;) {
        r = {};
        r.ax = 3;
        pc98::callInterrupt(0x33, r);
        if (r.ax) break;
    }
    pc98::conPrintf("mouse %d,%d\a\n", r.cx, r.dx);
    pc98::conPrintf("\x1b[25;1Hwaiting");
    for (;;) pc98::conGetch();
}
