// The command line: `vilo [OPTION]... [--] [SCRIPT]...`. Options may stand anywhere before `--`.
// Everything else is the program's argument list, with the program's name first.
#include "host/run/options.h"

#include "common/output_file.h"
#include "common/sjis.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

bool parseWholeNumber(const std::string& text, int64_t min, int64_t max, int64_t& value) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno || v < min || v > max) return false;
    value = static_cast<int64_t>(v);
    return true;
}

namespace {

bool isDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True when DOS would read `path`, a path of the shell's, as naming another file: its `..` goes
// above the folder it starts in, which DOS stops at the drive's root, or it has a character that
// DOS never takes in a name.
bool dosReadsOtherwise(const std::string& path) {
    int depth = 0;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (--depth < 0) return true;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        if (part.find_first_of("<>|\"*?:") != std::string::npos) return true;
        start = end + 1;
    }
    return false;
}

// A script named on the command line is the shell's path. A relative one that DOS would read
// otherwise is given to the program as a host absolute path, which DOS takes as the host's. Every
// other name reaches the program as typed, and its reports name it so. A name with a drive letter
// is a DOS name given on purpose.
std::string shellPath(const std::string& arg) {
    const bool hasDrive =
        arg.size() >= 2 && arg[1] == ':' && std::isalpha(static_cast<unsigned char>(arg[0]));
    if (arg.empty() || arg[0] == '/' || hasDrive || !dosReadsOtherwise(arg)) return arg;
    char folder[4096];
    if (!::getcwd(folder, sizeof folder)) return arg;
    return std::string(folder) + "/" + arg;
}

// Arguments reach the program as Shift-JIS. One that cannot be converted keeps its bytes.
std::string programArgument(const std::string& utf8) {
    std::string converted;
    return pc98::sjis::fromUtf8(utf8, converted) ? converted : utf8;
}

// The host's options. The parser reads its values by `value`. --help lists them in this order.
constexpr OptionSpec optionSpecs[] = {
    {.name = "--headless",
     .help = "run without a window or sound, in virtual time",
     .store = [](Options& o, const OptionArg&) { o.headless = true; }},
    {.name = "--input",
     .argument = "FILE",
     .value = OptionValue::Input,
     .help = "play an input tape (keys, text, mouse, waits, shots)",
     .store = [](Options& o, const OptionArg& a) { o.inputTape = a.text; }},
    {.name = "--save-input",
     .argument = "FILE",
     .value = OptionValue::Output,
     .help = "write the session's input to FILE as an input tape",
     .store = [](Options& o, const OptionArg& a) { o.saveInputPath = a.text; }},
    {.name = "--resume",
     .help = "take the last editor session up again where it ended",
     .store = [](Options& o, const OptionArg&) { o.resume = true; }},
    {.name = "--seed",
     .argument = "N",
     .value = OptionValue::Number,
     .min = 0,
     .max = UINT32_MAX,
     .needs = "a whole number",
     .help = "seed the random generator with N instead of the clock",
     .store =
         [](Options& o, const OptionArg& a) {
             o.machine.fixedSeed = true;
             o.machine.seed = static_cast<unsigned>(a.number);
         }},
    {.name = "--pace",
     .argument = "pc98|off",
     .value = OptionValue::Choice,
     .help = "work at a PC-9801's pace (default) or at once",
     .store =
         [](Options& o, const OptionArg& a) {
             o.machine.pace = a.number == 0 ? pc98::Pace::PC98 : pc98::Pace::Off;
         }},
    {.name = "--screenshot",
     .argument = "FILE.png",
     .value = OptionValue::Output,
     .extension = ".png",
     .help = "save the screen as it was when the run ended",
     .store = [](Options& o, const OptionArg& a) { o.screenshotPath = a.text; }},
    {.name = "--save-planes",
     .argument = "BASE",
     .value = OptionValue::Output,
     .help = "save the graphics at the end as BASE.B1 .R1 .G1 .E1 .ALG",
     .store = [](Options& o, const OptionArg& a) { o.savePlanesBase = a.text; }},
    {.name = "--record",
     .argument = "FILE.gif",
     .value = OptionValue::Output,
     .extension = ".gif",
     .help = "record the screen as shown to an animated GIF",
     .store = [](Options& o, const OptionArg& a) { o.recordPath = a.text; }},
    {.name = "--loop",
     .help = "make the --record GIF play over and over",
     .store = [](Options& o, const OptionArg&) { o.loop = true; }},
    {.name = "--console-log",
     .argument = "FILE",
     .value = OptionValue::Output,
     .help = "write every byte sent to the console to FILE",
     .store = [](Options& o, const OptionArg& a) { o.consoleLogPath = a.text; }},
    {.name = "--trace",
     .argument = "FILE",
     .value = OptionValue::Output,
     .help = "write a trace of the calls into the machine to FILE",
     .store = [](Options& o, const OptionArg& a) { o.tracePath = a.text; }},
    {.name = "--no-mouse",
     .help = "run as if no mouse driver were installed",
     .store = [](Options& o, const OptionArg&) { o.machine.mouseDriver = false; }},
    {.name = "--near-heap",
     .argument = "BYTES",
     .value = OptionValue::Number,
     .min = 0,
     .max = 0x8000,
     .needs = "a number of bytes",
     .help = "memory the program may allocate (default 32768)",
     .store = [](Options& o,
                 const OptionArg& a) { o.machine.nearHeap = static_cast<unsigned>(a.number); }},
    {.name = "--drive",
     .argument = "X=DIR",
     .value = OptionValue::DriveDir,
     .help = "map DOS drive X: to the directory DIR",
     .store =
         [](Options& o, const OptionArg& a) {
             o.machine.drives.push_back({a.drive, a.text});
         }},
    {.name = "--user-drive",
     .help = "drive A: is your folder ~/.local/share/vilo (see Drives)",
     .store = [](Options& o, const OptionArg&) { o.userDrive = true; }},
    {.name = "--drive-free",
     .argument = "X=BYTES",
     .value = OptionValue::DriveBytes,
     .help = "give DOS drive X: only BYTES of free space for the run",
     .store =
         [](Options& o, const OptionArg& a) {
             o.machine.driveFree.push_back({a.drive, a.number});
         }},
    {.name = "--scene-folder",
     .help = "find what a script names beside the script first",
     .store = [](Options& o, const OptionArg&) { o.machine.findBesideTextFiles = true; }},
    {.name = "--scale",
     .argument = "N",
     .value = OptionValue::Number,
     .min = 1,
     .max = 16,
     .needs = "a whole number",
     .help = "integer window scale (default: the largest that fits)",
     .store = [](Options& o, const OptionArg& a) { o.scale = static_cast<int>(a.number); }},
    {.name = "--aspect",
     .argument = "square|4:3",
     .value = OptionValue::Choice,
     .help = "pixel shape (default square)",
     .store =
         [](Options& o, const OptionArg& a) {
             o.aspect = a.number == 0 ? Aspect::Square : Aspect::FourThree;
         }},
    {.name = "--filter",
     .argument = "sharp|nearest|linear",
     .value = OptionValue::Choice,
     .help = "scaling filter (default sharp)",
     .store =
         [](Options& o, const OptionArg& a) {
             constexpr Filter filters[] = {Filter::Sharp, Filter::Nearest, Filter::Linear};
             o.filter = filters[a.number];
         }},
    {.name = "--fullscreen",
     .help = "start in fullscreen (Alt+Enter toggles)",
     .store = [](Options& o, const OptionArg&) { o.fullscreen = true; }},
    {.name = "--fill",
     .help = "fill the window or the screen, not by whole numbers",
     .store = [](Options& o, const OptionArg&) { o.fill = true; }},
    {.name = "--legend",
     .argument = "on|off",
     .value = OptionValue::Choice,
     .help = "the English legend under the screen (F11 toggles)",
     .store = [](Options& o, const OptionArg& a) { o.legend = a.number == 0 ? 1 : 0; }},
    {.name = "--help",
     .shortName = 'h',
     .help = "show this help and exit",
     .store = [](Options& o, const OptionArg&) { o.help = true; }},
    {.name = "--version",
     .shortName = 'V',
     .help = "show the version and exit",
     .store = [](Options& o, const OptionArg&) { o.version = true; }},
};

// --help's option lines: the option and its argument padded to this width, then its text.
// A longer one is followed by two spaces.
constexpr size_t helpColumn = 22;

const OptionSpec* findOption(const std::string& name) {
    for (const OptionSpec& o : optionSpecs)
        if (name == o.name) return &o;
    return nullptr;
}

// The long name of a short option such as -h, or nullptr.
const char* longName(const std::string& arg) {
    if (arg.size() != 2 || arg[0] != '-') return nullptr;
    for (const OptionSpec& o : optionSpecs)
        if (o.shortName && arg[1] == o.shortName) return o.name;
    return nullptr;
}

// The index of `value` among the words of `words` ("pc98|off"), or -1.
int64_t choiceIndex(std::string_view words, const std::string& value) {
    for (int64_t index = 0;; ++index) {
        const size_t bar = words.find('|');
        if (words.substr(0, bar) == value) return index;
        if (bar == std::string_view::npos) return -1;
        words.remove_prefix(bar + 1);
    }
}

// The words of `words` as a message lists them: "sharp, nearest or linear".
std::string choiceList(std::string_view words) {
    std::string list;
    for (size_t bar; (bar = words.find('|')) != std::string_view::npos;) {
        if (!list.empty()) list += ", ";
        list += words.substr(0, bar);
        words.remove_prefix(bar + 1);
    }
    return list + " or " + std::string(words);
}

// Reads `value` as `option` takes it into `arg`. False with the message in `error`.
bool readValue(const OptionSpec& option, const std::string& value, OptionArg& arg,
               std::string& error) {
    const std::string name = option.name;
    switch (option.value) {
    case OptionValue::None: return true;
    case OptionValue::Input:
    case OptionValue::Output: {
        if (value.empty()) {
            error = "option " + name + " needs a file name";
            return false;
        }
        // Every output's name as a tape's `shot` is checked: a file, with its extension.
        std::string problem;
        if (option.value == OptionValue::Output &&
            !checkOutputName(value, option.extension, problem)) {
            error = name + " " + problem;
            return false;
        }
        arg.text = value;
        return true;
    }
    case OptionValue::Number:
        if (!parseWholeNumber(value, option.min, option.max, arg.number)) {
            error = name + " needs " + option.needs + " from " + std::to_string(option.min) +
                    " to " + std::to_string(option.max) + ": " + value;
            return false;
        }
        return true;
    case OptionValue::Choice:
        arg.number = choiceIndex(option.argument, value);
        if (arg.number < 0) {
            error = name + " needs " + choiceList(option.argument) + ": " + value;
            return false;
        }
        return true;
    case OptionValue::DriveDir:
        if (!driveLetterAndValue(value, arg.drive, arg.text)) {
            error = name + " needs " + option.argument + " with a drive letter: " + value;
            return false;
        }
        if (!isDirectory(arg.text)) {
            error = name + " " + value + ": no such directory: " + arg.text;
            return false;
        }
        return true;
    case OptionValue::DriveBytes: {
        std::string bytes;
        if (!driveLetterAndValue(value, arg.drive, bytes) ||
            !parseWholeNumber(bytes, 0, INT64_MAX, arg.number)) {
            error =
                name + " needs " + option.argument + " with a drive letter and a number: " + value;
            return false;
        }
        return true;
    }
    }
    return false;
}

} // namespace

bool driveLetterAndValue(const std::string& value, char& drive, std::string& rest) {
    if (value.size() < 3 || value[1] != '=' || !std::isalpha(static_cast<unsigned char>(value[0])))
        return false;
    drive = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
    rest = value.substr(2);
    return true;
}

bool makePrivateFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string prefix = folder.substr(0, slash);
        if (!isDirectory(prefix) && ::mkdir(prefix.c_str(), 0700) != 0) {
            if (errno == EEXIST) errno = ENOTDIR; // a file of that name
            return false;
        }
        if (slash == std::string::npos) return true;
    }
}

std::string userDriveFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::string(data) + "/vilo";
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    return std::string(home) + "/.local/share/vilo";
}

bool layDriveA(Options& options, const std::string& samples, std::string& error) {
    for (const pc98::DriveMapping& d : options.machine.drives) {
        if (d.letter != 'A') continue;
        if (options.userDrive) {
            error = "--user-drive and --drive A=" + d.directory + " both map drive A:";
            return false;
        }
        return true;
    }
    std::string folder;
    if (options.userDrive) {
        folder = userDriveFolder();
        if (folder.empty()) {
            error = "--user-drive: neither XDG_DATA_HOME nor HOME is set";
            return false;
        }
        if (!makePrivateFolders(folder)) {
            error = "--user-drive: cannot make the folder " + folder + ": " + std::strerror(errno);
            return false;
        }
    }
    if (!folder.empty()) options.machine.drives.push_back({'A', folder});
    if (!samples.empty()) options.machine.lowerDrives.push_back({'A', samples});
    return true;
}

std::span<const OptionSpec> optionTable() {
    return optionSpecs;
}

std::string usage() {
    std::string text =
        "Usage: vilo [OPTION]... [--] [SCRIPT]...\n"
        "Grows wavy hairs on a 16-colour picture. With no SCRIPT the editor starts;\n"
        "otherwise each hair script is played in turn.\n"
        "\n";
    for (const OptionSpec& o : optionSpecs) {
        std::string term = o.shortName ? std::string{'-', o.shortName, ',', ' '} + o.name : o.name;
        if (*o.argument) term = term + " " + o.argument;
        term.append(term.size() < helpColumn ? helpColumn - term.size() : 2, ' ');
        text += "  " + term + o.help + "\n";
    }
    return text + "\n"
                  "Editor keys:\n"
                  "  F1   Grow: any key then starts the hairs growing\n"
                  "  F2   Density, F3 Curl, F4 Speed: Up and Down change the number,\n"
                  "       RETURN or ESC ends\n"
                  "  F5   Colour: Left and Right choose the hair colour, RETURN or ESC ends\n"
                  "  F6   Erase all: RETURN erases every hair, any other key keeps them\n"
                  "  F7   Load picture: type a name (A:HEAD: the sample face), RETURN loads it\n"
                  "  F8   Save scene: type a file name, RETURN saves the scene as a hair script\n"
                  "       on drive A:\n"
                  "  F9   Palette: Left and Right choose the entry or its red, green or blue,\n"
                  "       Up and Down change it, RETURN or ESC ends\n"
                  "  F10  Quit: RETURN quits, any other key goes on\n"
                  "  ESC  quits the editor at once; in a dialog (F2 to F5, F7 to F9) it leaves\n"
                  "       the dialog\n"
                  "  Mouse: press the left button at a hair's root, again at its tip; the right\n"
                  "  button at the tip drops the hair.\n"
                  "\n"
                  "Keys (PC-9801 key: PC key):\n"
                  "  f-1 .. f-10, SHIFT+f-1 .. f-10         F1 .. F10, Shift+F1 .. F10\n"
                  "  ESC, RETURN, BS, TAB, INS, DEL, arrows  the same\n"
                  "  HOME/CLR, SHIFT+HOME/CLR               Home, Shift+Home\n"
                  "  HELP                                   End\n"
                  "  ROLL UP, ROLL DOWN                     Page Down, Page Up\n"
                  "  STOP                                   Pause\n"
                  "  CTRL+letter                            Ctrl+letter (Ctrl+C is the break key)\n"
                  "  F12 saves a screenshot in the pictures folder; Alt+Enter toggles fullscreen.\n"
                  "  Shift+F12 starts a clip of the screen (a GIF), and ends it into the pictures\n"
                  "  folder.\n"
                  "  F11 hides and shows the English legend under the screen.\n"
                  "\n"
                  "Drives:\n"
                  "  A:   the current folder, or with --user-drive your folder\n"
                  "       $XDG_DATA_HOME/vilo (~/.local/share/vilo), made when missing. Scenes\n"
                  "       saved without a drive go there. Unless --drive maps A:, the installed\n"
                  "       samples lie beneath it, only read: a name A: lacks is found there.\n"
                  "  B: .. Z:  the current folder, unless --drive maps them\n"
                  "\n"
                  "Exit status:\n"
                  "  1    the program ended (it always ends with 1)\n"
                  "  2    a bad option or value, no display without --headless, a bad input tape,\n"
                  "       or an output that cannot be created or written\n"
                  "  70   the program filled one of the machine's fixed tables\n"
                  "  130  the break key with no handler of the program's\n"
                  "\n"
                  "The manual page vilo(6) tells more.\n";
}

bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
    options = Options{};
    options.programArgs.push_back(argc > 0 ? argv[0] : "vilo");
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (!optionsEnded)
            if (const char* name = longName(arg)) arg = name;
        // A single '-' with letters is an option too; none but the short ones exist.
        // A script whose name begins with '-' goes after `--`.
        if (!optionsEnded && arg.size() >= 2 && arg[0] == '-' && arg[1] != '-') {
            error = "unknown option " + arg;
            return false;
        }
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            if (options.programArgs.size() == 1) options.firstScript = arg;
            options.programArgs.push_back(programArgument(shellPath(arg)));
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg, value;
        bool inlineValue = false;
        if (size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        const OptionSpec* option = findOption(name);
        if (!option) {
            error = "unknown option " + name;
            return false;
        }
        if (option->value == OptionValue::None && inlineValue) {
            error = "option " + name + " takes no value";
            return false;
        }
        if (option->value != OptionValue::None && !inlineValue) {
            if (i + 1 >= argc) {
                error = "option " + name + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        OptionArg parsed;
        if (!readValue(*option, value, parsed, error)) return false;
        option->store(options, parsed);
    }
    return true;
}

std::string windowTitle(const Options& options, const std::string& playing) {
    const std::string& script = playing.empty() ? options.firstScript : playing;
    if (script.empty()) return "vilo";
    const size_t slash = script.find_last_of(playing.empty() ? "/" : "/\\:");
    const std::string name = slash == std::string::npos ? script : script.substr(slash + 1);
    return "vilo \xe2\x80\x94 " + (name.empty() ? script : name);
}

} // namespace host
