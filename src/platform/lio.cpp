// The LIO graphics BIOS calls:
// - the work area: 5,136 bytes from the near heap, its work segment one paragraph past the
//   block's start;
// - the vectors A0h-AFh, C5h and CEh, with the ones they replaced;
// - the parameter blocks, written at offset 0 of the work segment (words little-endian).
#include "platform/lio.h"

#include "pc98/dos_crt.h"
#include "pc98/pc98.h"

#include <bit>
#include <cstring>

namespace {

constexpr uint16_t workAreaSize = 5136;
constexpr uint16_t romSegment = 0xF990;
constexpr uint16_t romEntryTable = 0x0006; // four bytes per function, A0h first
constexpr uint16_t romGcopyEntry = 0x0046;
constexpr int firstFunction = 0xA0;
constexpr int functionCount = 16;
constexpr int gcopyVector = 0xCE;
constexpr int doNothingVector = 0xC5;
constexpr uint8_t interruptReturn = 0xCF; // IRET
constexpr uint16_t patternBlockSize = 4;

constexpr int ginit = 0xA0;
constexpr int gscreen = 0xA1;
constexpr int gview = 0xA2;
constexpr int gcolor1 = 0xA3;
constexpr int gcls = 0xA5;
constexpr int gline = 0xA7;
constexpr uint8_t unchanged = 0xFF; // a block byte that leaves its setting as it is

// GLINE bytes 9 and 10 for each kind.
struct LineKind {
    uint8_t byte9;
    uint8_t byte10;
};
constexpr LineKind lineKinds[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 2}};
constexpr int lineKindCount = sizeof lineKinds / sizeof lineKinds[0];

// The vectors lioInstall sets, in the order they are kept.
constexpr int keptVectorCount = functionCount + 2;

PC98_STATE uint16_t patternBlock = 0;
PC98_STATE uint16_t patternSegment = 0; // the data segment, where the pattern block lies
PC98_STATE uint16_t doNothingHandler = 0;
PC98_STATE bool installed = false;
PC98_STATE pc98::FarAddress keptVectors[keptVectorCount];

int keptVector(int index) {
    if (index < functionCount) return firstFunction + index;
    return index == functionCount ? gcopyVector : doNothingVector;
}

pc98::FarAddress readVector(int vector) {
    uint16_t at = static_cast<uint16_t>(vector * 4);
    return {pc98::peekWord(0, static_cast<uint16_t>(at + 2)), pc98::peekWord(0, at)};
}

void writeVector(int vector, pc98::FarAddress address) {
    uint16_t at = static_cast<uint16_t>(vector * 4);
    pc98::pokeWord(0, at, address.offset);
    pc98::pokeWord(0, static_cast<uint16_t>(at + 2), address.segment);
}

// Block writes and calls before lioInstall has set the work segment would land in the interrupt
// table at 0000h:0000h. They do nothing instead.
void blockByte(int offset, int value) {
    if (lioWorkArea.segment == 0) return;
    pc98::pokeByte(lioWorkArea.segment, static_cast<uint16_t>(offset), static_cast<uint8_t>(value));
}

void blockWord(int offset, int value) {
    if (lioWorkArea.segment == 0) return;
    pc98::pokeWord(lioWorkArea.segment, static_cast<uint16_t>(offset),
                   static_cast<uint16_t>(value));
}

constexpr uint32_t glineBlockSize = 18;

// A word of a block, low byte first: one store where the host is little-endian too.
void putWord(uint8_t* block, int offset, int value) {
    const uint16_t word = static_cast<uint16_t>(value);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(block + offset, &word, sizeof word);
    } else {
        block[offset] = static_cast<uint8_t>(word);
        block[offset + 1] = static_cast<uint8_t>(word >> 8);
    }
}

// The work segment's parameter block as a far pointer, made again when the segment changes.
uint8_t* workBlock() {
    PC98_STATE static uint16_t segment = 0;
    PC98_STATE static uint8_t* block = nullptr;
    if (segment != lioWorkArea.segment) {
        segment = lioWorkArea.segment;
        block = pc98::farPointer(segment, 0, glineBlockSize);
    }
    return block;
}

} // namespace

PC98_STATE LioWorkArea lioWorkArea;

void placeLioData() {
    patternBlock = pc98::reserveStatic(patternBlockSize);
    patternSegment = pc98::dataSegment();
    doNothingHandler = pc98::reserveStatic(1);
    pc98::pokeByte(pc98::dataSegment(), doNothingHandler, interruptReturn);
    lioWorkArea = {};
    installed = false;
}

uint16_t lioPatternBlock() {
    return patternBlock;
}

int lioInstall() {
    uint16_t block = pc98::nearAlloc(workAreaSize);
    if (block == 0) return 0;
    lioWorkArea.block = block;
    lioWorkArea.segment = static_cast<uint16_t>(pc98::dataSegment() + block / 16 + 1);

    for (int i = 0; i < keptVectorCount; ++i) keptVectors[i] = readVector(keptVector(i));
    installed = true;
    for (int i = 0; i < functionCount; ++i) {
        uint16_t entry = pc98::peekWord(romSegment, static_cast<uint16_t>(romEntryTable + 4 * i));
        writeVector(firstFunction + i, {romSegment, entry});
    }
    writeVector(gcopyVector, {romSegment, pc98::peekWord(romSegment, romGcopyEntry)});
    writeVector(doNothingVector, {pc98::dataSegment(), doNothingHandler});

    lioCall(ginit);
    return 1;
}

void lioRestoreVectors() {
    if (!installed) return;
    for (int i = 0; i < keptVectorCount; ++i) writeVector(keptVector(i), keptVectors[i]);
    installed = false;
}

int lioCall(int n) {
    if (lioWorkArea.segment == 0) return 0;
    pc98::Regs r;
    r.ds = lioWorkArea.segment;
    r.bx = 0;
    pc98::callInterrupt(static_cast<uint8_t>(n), r);
    return pc98::low(r.ax);
}

void lioScreen(int mode, int screenSwitch, int activePage, int displayPage) {
    blockByte(0, mode);
    blockByte(1, screenSwitch);
    blockByte(2, activePage);
    blockByte(3, displayPage);
    lioCall(gscreen);
    lioView(0, 0, 639, 399);
}

void lioView(int x1, int y1, int x2, int y2) {
    blockWord(0, x1);
    blockWord(2, y1);
    blockWord(4, x2);
    blockWord(6, y2);
    blockByte(8, unchanged);
    blockByte(9, unchanged);
    lioCall(gview);
}

void lioColor(int background, int foreground, int paletteMode) {
    blockByte(1, background);
    blockByte(2, unchanged);
    blockByte(3, foreground);
    blockByte(4, paletteMode);
    lioCall(gcolor1);
}

void lioClear() {
    lioCall(gcls);
}

// Growth draws hundreds of thousands of lines. So the block is written through one far pointer.
void lioLine(int x1, int y1, int x2, int y2, int colour, int kind, int s, uint16_t pattern) {
    if (kind < 0 || kind >= lineKindCount) return; // no such kind: nothing is drawn
    if (lioWorkArea.segment == 0) return;          // before lioInstall: see blockByte
    uint8_t* block = workBlock();
    putWord(block, 0, x1);
    putWord(block, 2, y1);
    putWord(block, 4, x2);
    putWord(block, 6, y2);
    block[8] = static_cast<uint8_t>(colour);
    block[9] = lineKinds[kind].byte9;
    block[10] = lineKinds[kind].byte10;
    putWord(block, 11, s);
    block[13] = static_cast<uint8_t>(s);
    putWord(block, 14, pattern);
    putWord(block, 16, patternSegment);
    lioCall(gline);
}
