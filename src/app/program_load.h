// What loading the program gives it before its entry runs.
#pragma once

// Places the program's DOS-visible statics in the data segment: the key tables, the LIO pattern
// block and interrupt return, and the CRT BIOS drawing block.
// Sets every process-wide variable to its value at load.
void loadProgram();
