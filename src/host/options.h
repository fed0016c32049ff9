// The command line: the host's options, and the rest as the program's argument list.
#pragma once

#include "pc98/machine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host {

enum class Aspect { Square, FourThree };
// How the picture is scaled: sharp-bilinear (whole-number nearest-neighbour scaling, then one
// linear step to the size; the same as nearest at whole-number scales), nearest or linear.
enum class Filter { Sharp, Nearest, Linear };

struct Options {
    bool headless = false;
    std::string inputTape;      // --input
    std::string saveInputPath;  // --save-input: the session's input as an input tape
    std::string screenshotPath; // --screenshot
    std::string savePlanesBase; // --save-planes: the shown page as BASE.B1 .. BASE.ALG
    std::string recordPath;     // --record: an animated GIF of the run
    std::string tracePath;      // --trace
    std::string consoleLogPath; // --console-log
    pc98::Config machine;       // --pace, --no-mouse, --drive, --drive-free, --seed, --near-heap
    int scale = 0;              // --scale; 0: 2, or the largest that fits the desktop
    Aspect aspect = Aspect::Square;
    Filter filter = Filter::Sharp; // --filter
    bool fill = false;             // --fill: fullscreen fills the screen, the shape kept
    bool fullscreen = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> programArgs; // argv[0] first
    std::string firstScript;              // the first script as given, for the window's title
};

// Parses argv. On a bad option or value returns false with a one-line message in `error`.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);
std::string usage();
// A number on the command line: decimal digits only, from `min` to `max`. Parsed in 64 bits on
// every system, since a long holds only 32 on some (i386, armhf, wasm32). False for anything else.
bool parseWholeNumber(const std::string& text, int64_t min, int64_t max, int64_t& value);

// The window's title: `vilo — NAME` with the first script's file name, or `vilo` without one.
std::string windowTitle(const Options& options);

} // namespace host
