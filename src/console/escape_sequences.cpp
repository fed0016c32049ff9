// The console's escape sequences, each written through formatted output.
#include "console/escape_sequences.h"

#include "pc98/dos_crt.h"

void clearScreen() {
    pc98::conPrintf("\x1b[2J");
}

void eraseLine() {
    pc98::conPrintf("\x1b[2K");
}

void moveCursor(int row, int column) {
    pc98::conPrintf("\x1b[%d;%dH", row, column);
}

void hideCursor() {
    pc98::conPrintf("\x1b[>5h");
}

void showCursor() {
    pc98::conPrintf("\x1b[>5l");
}

void hideFunctionKeyLine() {
    pc98::conPrintf("\x1b[>1h");
}

void showFunctionKeyLine() {
    pc98::conPrintf("\x1b[>1l");
}
