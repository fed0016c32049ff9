// The command line: the host's options, and the rest as the program's argument list.
#pragma once

#include "pc98/machine.h"

#include <string>
#include <vector>

namespace host {

enum class Aspect { Square, FourThree };

struct Options {
    bool headless = false;
    std::string inputTape;      // --input
    std::string saveInputPath;  // --save-input: the session's input as an input tape
    std::string screenshotPath; // --screenshot
    std::string savePlanesBase; // --save-planes: the shown page as BASE.B1 .. BASE.ALG
    std::string recordPath;     // --record: an animated GIF of the run
    std::string tracePath;      // --trace
    std::string consoleLogPath; // --console-log
    pc98::Config machine;       // --no-mouse, --drive, --drive-free, --seed, --near-heap
    int scale = 0;              // --scale; 0: 2, or the largest that fits the desktop
    Aspect aspect = Aspect::Square;
    bool fullscreen = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> programArgs; // argv[0] first
};

// Parses argv. On a bad option or value returns false with a one-line message in `error`.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);
std::string usage();

} // namespace host
