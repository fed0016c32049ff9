// The message box on the message line.
#pragma once

// Shows the message in green with a colon and the hint in blinking white on an emptied message
// line, waits for one key, puts the menu bar back and returns the key's code (0 to 255).
int askKey(const char* message, const char* hint);
