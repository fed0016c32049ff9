// The interactive editor: its name buffers, the last key it read, and its loop.
#pragma once

#include <cstdint>

constexpr int nameSize = 80;
extern char pictureName[nameSize]; // the text last accepted as a picture name (Shift-JIS)
extern char scriptName[nameSize];  // the text last accepted as a hair script name
extern int16_t lastKey;            // the code of the last key the editor read; 27 ends it

// Runs the editor until the user leaves; the run ends in quitWithMessage.
[[noreturn]] void runEditor();
