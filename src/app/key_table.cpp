// The key tables:
// - their place in the data segment;
// - the codes the program's table gives the keys;
// - the cleaning of entries before a write;
// - the transfer through INT DCh: CL = 0Ch reads, 0Dh writes, AX = 0 for the whole table, DS:DX
//   the table.
#include "app/key_table.h"

#include "console/key_codes.h"
#include "pc98/pc98.h"

namespace {

constexpr int functionEntrySize = 16;
constexpr int functionEntryCount = 20; // F1-F10, SHIFT+F1-SHIFT+F10
constexpr int specialEntryStart = functionEntryCount * functionEntrySize;
constexpr int specialEntrySize = 6;
constexpr int specialEntryCount = 11;
static_assert(specialEntryStart + specialEntryCount * specialEntrySize == keyTableSize);

// F1 to F10.
constexpr uint8_t functionKeyCodes[10] = {keyF1, keyF2, keyF3, keyF4, keyF5,
                                          keyF6, keyF7, keyF8, keyF9, keyF10};
// ROLL UP, ROLL DOWN, INS, DEL, up, left, right, down, HOME/CLR, HELP, SHIFT+HOME/CLR.
constexpr uint8_t specialKeyCodes[specialEntryCount] = {
    keyRollUp, keyRollDown, keyIns,     keyDel,  keyUp,          keyLeft,
    keyRight,  keyDown,     keyHomeClr, keyHelp, keyShiftHomeClr};

constexpr uint8_t keyTableInterrupt = 0xDC;
constexpr uint16_t readTable = 0x0C;
constexpr uint16_t writeTable = 0x0D;

// Every byte after the first NUL of an entry becomes 0; an entry without a NUL stays as it is.
void cleanEntry(uint8_t* entry, int size) {
    int i = 0;
    while (i < size && entry[i] != 0) ++i;
    for (++i; i < size; ++i) entry[i] = 0;
}

void cleanTable(uint8_t* bytes) {
    for (int k = 0; k < functionEntryCount; ++k)
        cleanEntry(bytes + k * functionEntrySize, functionEntrySize);
    for (int k = 0; k < specialEntryCount; ++k)
        cleanEntry(bytes + specialEntryStart + k * specialEntrySize, specialEntrySize);
}

} // namespace

PC98_STATE KeyTable savedKeyTable;
PC98_STATE KeyTable programKeyTable;

void placeKeyTables() {
    savedKeyTable.offset = pc98::reserveStatic(keyTableSize);
    programKeyTable.offset = pc98::reserveStatic(keyTableSize);
    uint8_t* saved = keyTableBytes(savedKeyTable);
    uint8_t* own = keyTableBytes(programKeyTable);
    for (int i = 0; i < keyTableSize; ++i) saved[i] = own[i] = 0;
}

uint8_t* keyTableBytes(KeyTable table) {
    return pc98::farPointer(pc98::dataSegment(), table.offset, keyTableSize);
}

void transferKeyTable(int mode, KeyTable table) {
    if (mode != 0) cleanTable(keyTableBytes(table));
    pc98::Regs r;
    r.cx = mode == 0 ? readTable : writeTable;
    r.ax = 0;
    r.ds = pc98::dataSegment();
    r.dx = table.offset;
    pc98::callInterrupt(keyTableInterrupt, r);
}

void writeFunctionKeyCodes() {
    uint8_t* bytes = keyTableBytes(programKeyTable);
    for (int k = 0; k < 10; ++k) bytes[k * functionEntrySize] = functionKeyCodes[k];
}

void installKeyTable() {
    uint8_t* bytes = keyTableBytes(programKeyTable);
    for (int k = 0; k < specialEntryCount; ++k) {
        uint8_t* entry = bytes + specialEntryStart + k * specialEntrySize;
        entry[0] = specialKeyCodes[k];
        entry[1] = 0;
    }
    transferKeyTable(1, programKeyTable);
}
