// The one-line editor of file names.
#pragma once

#include <cstdint>

// Edits a line of Shift-JIS text in a field of the text screen from (row, column).
// The field is width columns wide and never goes beyond column 80. A column or row below 1
// stands for the cursor's. The field starts with the caller's text, the cursor on its first
// character, in insert mode. Returns the key that ended editing:
// - 5, 13, 23, 24 or 26 accept. The text without its trailing spaces is copied into the caller's
//   buffer, which has room for width bytes and a NUL.
// - 27 cancels. The caller's buffer is left as it was.
// Either way the field shows the caller's text at the end.
int editLine(int16_t column, int16_t row, int16_t width, char* text);
