// The programmable key table. The user's table is saved at start-up and given back at the end.
// The program's own table makes each function and cursor key deliver one code.
#pragma once

#include <cstdint>

// The 386-byte image of the DOS programmable key table, in the data segment.
// Each entry is a NUL-terminated string.
// - F1 to F10 and SHIFT+F1 to SHIFT+F10: 16 bytes each.
// - Then ROLL UP, ROLL DOWN, INS, DEL, the four cursor keys, HOME/CLR, HELP and SHIFT+HOME/CLR:
//   6 bytes each.
struct KeyTable {
    uint16_t offset; // in the data segment
};
constexpr int keyTableSize = 386;

extern KeyTable savedKeyTable;   // the user's table as DOS reported it at start-up
extern KeyTable programKeyTable; // the table installed for the run

// Places both tables in the data segment, all bytes 0.
void placeKeyTables();
// The bytes of a table.
uint8_t* keyTableBytes(KeyTable table);

// Mode 0 reads the DOS key table into `table`.
// Any other mode first cleans every entry: the bytes after its string's NUL become 0.
// It then writes `table` as the DOS key table.
void transferKeyTable(int mode, KeyTable table);
// Writes the ten F-key codes into the first byte of their entries of programKeyTable.
void writeFunctionKeyCodes();
// Writes the eleven special-key codes into programKeyTable and installs it.
void installKeyTable();
