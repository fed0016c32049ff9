// The CRT BIOS line call (INT 18h, AH = 47h) and its 74-byte drawing block in the data segment.
// The block is zero except for these:
// - byte 2 = 1;
// - the end points in words 8, 10, 22 and 24;
// - the line pattern in word 32;
// - the shape in byte 40: 1 a line, 2 a box.
// CX selects the drawing mode.
#include "platform/crt_line.h"

#include "pc98/pc98.h"

namespace {

constexpr uint8_t crtBios = 0x18;
constexpr uint8_t drawLineFunction = 0x47;
constexpr uint16_t blockSize = 74;
constexpr uint16_t clearMode = 0x9000;      // mode 1
constexpr uint16_t complementMode = 0xA000; // mode 2
constexpr uint16_t setMode = 0x8000;        // every other mode

PC98_STATE uint16_t block = 0;

void put(uint16_t offset, int value) {
    pc98::pokeWord(pc98::dataSegment(), static_cast<uint16_t>(block + offset),
                   static_cast<uint16_t>(value));
}

} // namespace

void placeGdcBlock() {
    block = pc98::reserveStatic(blockSize);
}

void gdcLine(int x1, int y1, int x2, int y2, int pattern, int mode, int box) {
    uint8_t* bytes = pc98::farPointer(pc98::dataSegment(), block, blockSize);
    for (uint16_t i = 0; i < blockSize; ++i) bytes[i] = 0;
    bytes[2] = 1;
    put(8, x1);
    put(10, y1);
    put(22, x2);
    put(24, y2);
    put(32, pattern);
    bytes[40] = box ? 2 : 1;

    pc98::Regs r;
    r.ax = pc98::pair(drawLineFunction, 0);
    r.cx = mode == 1 ? clearMode : mode == 2 ? complementMode : setMode;
    r.ds = pc98::dataSegment();
    r.bx = block;
    pc98::callInterrupt(crtBios, r);
}
