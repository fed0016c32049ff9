// Two console operations of the dialogs:
// - throwing away keys typed ahead;
// - asking the console where its cursor stands.
#pragma once

#include <cstdint>

// INT 21h function 0Ch with AL = 0: the keyboard buffer emptied, no input function called.
void flushKeyboard();
// The cursor's column and row (from 1), from the console's answer to ESC [6n.
// The answer is eight bytes, ESC [ r r ; c c R. They are read like keys, after the keyboard
// buffer was flushed.
void queryCursor(int16_t& column, int16_t& row);
