// The CRT BIOS (INT 18h): function 47h draws a line or box through the graphics display
// controller on the access page, in the mode CX selects (complement mode inverts every pixel).
#pragma once

#include "pc98/pc98.h"

namespace pc98::crt {

void service(Regs& regs);

} // namespace pc98::crt
