// The message box on the message line.
#pragma once

// Empties the message line. Shows the message in green with a colon, and the hint in blinking
// white. Waits for one key, puts the menu bar back and returns the key's code (0 to 255).
int askKey(const char* message, const char* hint);
