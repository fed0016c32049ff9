// The command line: `vilo [OPTION]... [--] [SCRIPT]...`. Options may stand anywhere before `--`;
// everything else is the program's argument list, with the program's name first.
#include "host/options.h"

#include "host/output_file.h"
#include "pc98/sjis.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>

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

// Arguments reach the program as Shift-JIS; one that cannot be converted keeps its bytes.
std::string programArgument(const std::string& utf8) {
    std::string converted;
    return pc98::sjis::fromUtf8(utf8, converted) ? converted : utf8;
}

} // namespace

std::string usage() {
    return "Usage: vilo [OPTION]... [--] [SCRIPT]...\n"
           "Grows wavy hairs on a 16-colour picture. With no SCRIPT the editor starts;\n"
           "otherwise each hair script is played in turn.\n"
           "\n"
           "  --headless            run without a window or sound, in virtual time\n"
           "  --input FILE          play an input tape (keys, text, mouse, waits, shots)\n"
           "  --save-input FILE     write the session's input to FILE as an input tape\n"
           "  --seed N              seed the random generator with N instead of the clock\n"
           "  --pace pc98|off       the machine works at a PC-9801's pace (default) or at once\n"
           "  --screenshot FILE.png save the screen as it was when the run ended\n"
           "  --save-planes BASE    save the graphics at the end as BASE.B1 .R1 .G1 .E1 .ALG\n"
           "  --record FILE.gif     record the screen as shown to an animated GIF\n"
           "  --console-log FILE    write every byte sent to the console to FILE\n"
           "  --trace FILE          write a trace of the calls into the machine to FILE\n"
           "  --no-mouse            run as if no mouse driver were installed\n"
           "  --near-heap BYTES     memory the program may allocate (default 32768)\n"
           "  --drive X=DIR         map DOS drive X: to the directory DIR\n"
           "  --drive-free X=BYTES  give DOS drive X: only BYTES of free space for the run\n"
           "  --scale N             integer window scale (default 2, or what fits)\n"
           "  --aspect square|4:3   pixel shape (default square)\n"
           "  --filter sharp|nearest|linear  scaling filter (default sharp)\n"
           "  --fullscreen          start in fullscreen (Alt+Enter toggles)\n"
           "  --fill                fill the screen in fullscreen, not by whole numbers\n"
           "  -h, --help            show this help and exit\n"
           "  -V, --version         show the version and exit\n"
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
        if (!optionsEnded && (arg == "-h" || arg == "-V"))
            arg = arg == "-h" ? "--help" : "--version";
        // A single '-' with letters is an option too (none but -h and -V exist); a script whose
        // name begins with '-' goes after `--`.
        if (!optionsEnded && arg.size() >= 2 && arg[0] == '-' && arg[1] != '-') {
            error = "unknown option " + arg;
            return false;
        }
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            if (options.programArgs.size() == 1) options.firstScript = arg;
            options.programArgs.push_back(programArgument(arg));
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
        auto flag = [&](bool& target) {
            if (inlineValue) {
                error = "option " + name + " takes no value";
                return false;
            }
            target = true;
            return true;
        };
        auto takeValue = [&]() {
            if (inlineValue) return true;
            if (i + 1 >= argc) {
                error = "option " + name + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };

        if (name == "--headless") {
            if (!flag(options.headless)) return false;
        } else if (name == "--fullscreen") {
            if (!flag(options.fullscreen)) return false;
        } else if (name == "--fill") {
            if (!flag(options.fill)) return false;
        } else if (name == "--help") {
            if (!flag(options.help)) return false;
        } else if (name == "--version") {
            if (!flag(options.version)) return false;
        } else if (name == "--no-mouse") {
            bool noMouse = false;
            if (!flag(noMouse)) return false;
            options.machine.mouseDriver = false;
        } else if (name == "--input" || name == "--save-input" || name == "--trace" ||
                   name == "--console-log" || name == "--screenshot" || name == "--record" ||
                   name == "--save-planes") {
            if (!takeValue()) return false;
            if (value.empty()) {
                error = "option " + name + " needs a file name";
                return false;
            }
            // Every output's name as a tape's `shot` is checked: a file, with its extension.
            const char* extension = name == "--screenshot" ? ".png"
                                    : name == "--record"   ? ".gif"
                                                           : nullptr;
            std::string problem;
            if (name != "--input" && !checkOutputName(value, extension, problem)) {
                error = name + " " + problem;
                return false;
            }
            if (name == "--input") options.inputTape = value;
            if (name == "--save-input") options.saveInputPath = value;
            if (name == "--trace") options.tracePath = value;
            if (name == "--console-log") options.consoleLogPath = value;
            if (name == "--save-planes") options.savePlanesBase = value;
            if (name == "--screenshot") options.screenshotPath = value;
            if (name == "--record") options.recordPath = value;
        } else if (name == "--seed") {
            if (!takeValue()) return false;
            int64_t seed = 0;
            if (!parseWholeNumber(value, 0, UINT32_MAX, seed)) {
                error = "--seed needs a whole number from 0 to 4294967295: " + value;
                return false;
            }
            options.machine.fixedSeed = true;
            options.machine.seed = static_cast<unsigned>(seed);
        } else if (name == "--near-heap") {
            if (!takeValue()) return false;
            int64_t bytes = 0;
            if (!parseWholeNumber(value, 0, 0x8000, bytes)) {
                error = "--near-heap needs a number of bytes from 0 to 32768: " + value;
                return false;
            }
            options.machine.nearHeap = static_cast<unsigned>(bytes);
        } else if (name == "--scale") {
            if (!takeValue()) return false;
            int64_t scale = 0;
            if (!parseWholeNumber(value, 1, 16, scale)) {
                error = "--scale needs a whole number from 1 to 16: " + value;
                return false;
            }
            options.scale = static_cast<int>(scale);
        } else if (name == "--aspect") {
            if (!takeValue()) return false;
            if (value == "square")
                options.aspect = Aspect::Square;
            else if (value == "4:3")
                options.aspect = Aspect::FourThree;
            else {
                error = "--aspect needs square or 4:3: " + value;
                return false;
            }
        } else if (name == "--pace") {
            if (!takeValue()) return false;
            if (value == "pc98")
                options.machine.pace = pc98::Pace::PC98;
            else if (value == "off")
                options.machine.pace = pc98::Pace::Off;
            else {
                error = "--pace needs pc98 or off: " + value;
                return false;
            }
        } else if (name == "--filter") {
            if (!takeValue()) return false;
            if (value == "sharp")
                options.filter = Filter::Sharp;
            else if (value == "nearest")
                options.filter = Filter::Nearest;
            else if (value == "linear")
                options.filter = Filter::Linear;
            else {
                error = "--filter needs sharp, nearest or linear: " + value;
                return false;
            }
        } else if (name == "--drive") {
            if (!takeValue()) return false;
            if (value.size() < 3 || value[1] != '=' ||
                !std::isalpha(static_cast<unsigned char>(value[0]))) {
                error = "--drive needs X=DIR with a drive letter: " + value;
                return false;
            }
            std::string directory = value.substr(2);
            if (!isDirectory(directory)) {
                error = "--drive " + value + ": no such directory: " + directory;
                return false;
            }
            char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
            options.machine.drives.push_back({letter, directory});
        } else if (name == "--drive-free") {
            if (!takeValue()) return false;
            int64_t bytes = 0;
            if (value.size() < 3 || value[1] != '=' ||
                !std::isalpha(static_cast<unsigned char>(value[0])) ||
                !parseWholeNumber(value.substr(2), 0, INT64_MAX, bytes)) {
                error = "--drive-free needs X=BYTES with a drive letter and a number: " + value;
                return false;
            }
            char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
            options.machine.driveFree.push_back({letter, bytes});
        } else {
            error = "unknown option " + name;
            return false;
        }
    }
    return true;
}

std::string windowTitle(const Options& options) {
    const std::string& script = options.firstScript;
    if (script.empty()) return "vilo";
    const size_t slash = script.find_last_of('/');
    const std::string name = slash == std::string::npos ? script : script.substr(slash + 1);
    return "vilo \xe2\x80\x94 " + (name.empty() ? script : name);
}

} // namespace host
