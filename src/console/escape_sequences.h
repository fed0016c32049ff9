// The console's escape sequences that the program sends:
// - clearing, erasing a line, and placing the cursor;
// - showing or hiding the cursor and the function-key line.
#pragma once

// ESC [2J: the whole text screen.
void clearScreen();
// ESC [2K: the line that holds the cursor.
void eraseLine();
// ESC [row;columnH, rows and columns from 1.
void moveCursor(int row, int column);
// ESC [>5h and ESC [>5l.
void hideCursor();
void showCursor();
// ESC [>1h (which frees row 25) and ESC [>1l.
void hideFunctionKeyLine();
void showFunctionKeyLine();
