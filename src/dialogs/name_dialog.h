// The frame of the file name dialogs on the message line.
#pragma once

// Shows the text cursor, empties the message line and writes the prompt.
// Edits `name` (an 80-byte buffer) in a field from just after the prompt to column 79.
// Every accepted name goes to `tryName`. The dialog ends when it returns nonzero, or on ESC.
// Then row 25 is erased, the menu bar drawn back and the text cursor hidden.
void runNameDialog(const char* prompt, char* name, int (*tryName)(const char* name));
