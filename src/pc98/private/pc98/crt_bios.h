// The CRT BIOS (INT 18h). Function 47h draws a line or box on the access page, through the
// graphics display controller. CX selects the mode; complement mode inverts every pixel.
#pragma once

#include "pc98/pc98.h"

namespace pc98::crt {

void service(Regs& regs);

} // namespace pc98::crt
