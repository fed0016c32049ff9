// The bell.
#pragma once

// Writes the byte 07h count times; nothing when count is 0 or less.
void beep(int count);
