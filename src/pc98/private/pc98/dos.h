// DOS. It holds the INT 21h services: console input and output, keyboard status and flush,
// vectors, files, exit. It holds the default break handler of vector 23h. And it holds the
// PC-9801 extension INT DCh, the programmable key table.
#pragma once

#include "pc98/pc98.h"

namespace pc98::dos {

void reset();
void int21(Regs& regs);
void intDC(Regs& regs);
// Vector 23h as DOS leaves it: ends the process.
void defaultBreak(Regs& regs);
// The address of DOS's own break handler.
FarAddress defaultBreakAddress();

// Ends the process with a status: flushes, closes files, hands over to the host.
[[noreturn]] void terminate(int status);

} // namespace pc98::dos
