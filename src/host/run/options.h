// The command line: the host's options, and the rest as the program's argument list.
#pragma once

#include "pc98/machine.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace host {

enum class Aspect { Square, FourThree };
// How the picture is scaled: sharp-bilinear, nearest or linear.
// Sharp-bilinear is whole-number nearest-neighbour scaling, then one linear step to the size.
// At whole-number scales it is the same as nearest.
enum class Filter { Sharp, Nearest, Linear };

struct Options {
    bool headless = false;
    std::string inputTape;      // --input
    std::string saveInputPath;  // --save-input: the session's input as an input tape
    bool resume = false;        // --resume: the last kept editor session taken up again
    std::string screenshotPath; // --screenshot
    std::string savePlanesBase; // --save-planes: the shown page as BASE.B1 .. BASE.ALG
    std::string recordPath;     // --record: an animated GIF of the run
    bool loop = false;          // --loop: the GIF plays over and over
    std::string tracePath;      // --trace
    std::string consoleLogPath; // --console-log
    pc98::Config machine;       // --pace, --no-mouse, --drive, --drive-free, --seed, --near-heap,
                                // --scene-folder
    bool userDrive = false;     // --user-drive: drive A: is the user's folder (layDriveA)
    int scale = 0;              // --scale; 0: the largest that fits the desktop
    Aspect aspect = Aspect::Square;
    Filter filter = Filter::Sharp; // --filter
    bool fill = false;             // --fill: the picture fills the window, the shape kept
    int legend = -1;               // --legend: 1 on, 0 off, -1 on unless the locale is Japanese
    bool fullscreen = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> programArgs; // argv[0] first
    std::string firstScript;              // the first script as given, for the window's title
};

// What an option takes after its name, and how the value is checked.
enum class OptionValue {
    None,       // a flag: no value
    Input,      // a file to read: any name but an empty one
    Output,     // a file to write, its name checked as every output's is
    Number,     // a whole number from `min` to `max`
    Choice,     // one of the words of `argument`, between the '|'
    DriveDir,   // X=DIR: a drive letter and a directory that exists
    DriveBytes, // X=BYTES: a drive letter and a number of bytes
};

// An option's value as its kind reads it.
struct OptionArg {
    std::string text;   // Input, Output; DriveDir: the directory
    int64_t number = 0; // Number; DriveBytes: the bytes; Choice: the word's index
    char drive = 0;     // DriveDir, DriveBytes: the letter, upper case
};

// One of the host's options. Their table drives the parser and --help. It also drives the check
// that the manual page and the README name each of them with its argument.
struct OptionSpec {
    const char* name = "";     // "--seed"
    char shortName = 0;        // 'h' for -h, or 0
    const char* argument = ""; // as --help and the manual show it ("N", "pc98|off"); "" for none
    OptionValue value = OptionValue::None;
    int64_t min = 0, max = 0;        // Number: the range
    const char* needs = "";          // Number: what a bad value's message says it needs
    const char* extension = nullptr; // Output: the extension its name must end in, if any
    const char* help = "";           // --help's text
    void (*store)(Options&, const OptionArg&) = nullptr;
};

// The host's options, in the order --help lists them.
std::span<const OptionSpec> optionTable();

// Parses argv. On a bad option or value returns false with a one-line message in `error`.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);
std::string usage();
// A number on the command line: decimal digits only, from `min` to `max`. False for anything
// else. Parsed in 64 bits on every system, since a long holds only 32 on some (i386, armhf,
// wasm32).
bool parseWholeNumber(const std::string& text, int64_t min, int64_t max, int64_t& value);

// Lays out drive A: unless --drive maps it. A: is then the host's current directory, or with
// --user-drive the user's folder (userDriveFolder), made when missing. The folder `samples` lies
// beneath it, only read: a name to read that A: lacks is found there. Empty `samples`: none.
// False with a one-line message when --user-drive meets --drive A= or the folder cannot be made.
bool layDriveA(Options& options, const std::string& samples, std::string& error);
// The user's folder of --user-drive: `vilo` in $XDG_DATA_HOME, or in ~/.local/share when that is
// unset or not absolute. Empty when neither it nor $HOME is set.
std::string userDriveFolder();

// X=VALUE with a drive letter: the letter, upper case, and VALUE. False without them.
bool driveLetterAndValue(const std::string& value, char& drive, std::string& rest);

// Makes `folder` and the folders above it that are missing, private to the user as the XDG base
// directories are. True when it is a folder at the end; false with errno set otherwise.
bool makePrivateFolders(const std::string& folder);

// The window's title: `vilo — NAME` with the file name of the script being played (`playing`, a
// DOS or host path), else of the first script, or `vilo` without one.
std::string windowTitle(const Options& options, const std::string& playing = "");

} // namespace host
