// The break guard. While it is installed, the break key (CTRL+C, STOP) reaches a handler that
// returns at once. So the run goes on unchanged.
#pragma once

#include "pc98/pc98.h"

// The guard as the program starts: not installed.
void resetBreakGuard();
// 1 when it installed the guard now, 0 when the guard was installed already.
int installBreakGuard();
// 1 when it removed the guard now: vector 23h holds what it held before.
// 0 when none was installed.
int removeBreakGuard();
// The handler in vector 23h: preserves every register and returns.
void breakHandler(pc98::Regs& regs);
