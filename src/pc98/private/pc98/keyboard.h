// The keyboard: the DOS keyboard buffer that console input reads, and the programmable key
// table (386 bytes). Every press of a function, cursor or editing key goes through the table.
#pragma once

#include "pc98/machine.h"

#include <cstdint>

namespace pc98::keyboard {

constexpr int bufferSize = 256;
constexpr int keyTableSize = 386;

// Empty buffer and the default key table.
void reset();

bool empty();
int pending();
// Appends bytes to the buffer as one unit (all or, when it would overflow, as many as fit).
void push(const uint8_t* bytes, int count);
// The next byte, or -1 when the buffer is empty.
int pop();
// Bytes taken from the buffer by pop since power-on.
uint64_t bytesRead();
// Without consuming; -1 when empty.
int peek();
void flush();

// The key table in the layout DOS reads and writes. Every entry is a NUL-terminated string:
//   F1-F10, 16 bytes each;
//   SHIFT+F1-F10, 16 bytes each;
//   ROLL UP, ROLL DOWN, INS, DEL, UP, LEFT, RIGHT, DOWN, HOME/CLR, HELP, SHIFT+HOME/CLR, 6 bytes
//   each.
void readKeyTable(uint8_t* out);
void writeKeyTable(const uint8_t* table);
const uint8_t* keyTable();
// The default table of MS-DOS: F-keys give ESC sequences, the cursor keys control codes.
void defaultKeyTable(uint8_t* out);

// A key press: programmable keys deliver their table entry's string; the others their code.
// STOP and CTRL+C raise the break instead.
void press(Key key);
void pressCtrl(char letter);

} // namespace pc98::keyboard
