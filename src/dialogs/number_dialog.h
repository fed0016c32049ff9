// The number dialog of the density, curl and speed settings.
#pragma once

#include <cstdint>

// "<label>を↑↓で入力：［  ］" on the message line, with the value in the brackets.
// ↑ and ↓ change it in place within 0 to 99 until ESC or RETURN. Both keep it.
// Row 25 is then erased and the menu bar drawn again.
void editNumber(const char* label, int16_t& value);
