// vilo-picture's command line: `import IMAGE BASE [--fit|--fill] [--keep-band]` and
// `export BASE OUT.png`. Usage errors end with status 2, failures with status 1, each as one line
// on standard error.
#include "picture_tool.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Printed to standard output for --help or -h. The text repeats the screen size, band rows and
// default framing that import.cpp and ImportOptions set, so a change there must be made here too.
const char* const usageText =
    "Usage: vilo-picture import IMAGE BASE [--fit|--fill] [--keep-band]\n"
    "       vilo-picture export BASE OUT.png\n"
    "Turns an image into a picture for vilo, and a picture back into an image.\n"
    "\n"
    "import reads a PNG, JPEG, BMP or GIF and writes BASE.B1, BASE.R1, BASE.G1 and BASE.E1\n"
    "(the four bit planes of the 640 x 400 screen) and BASE.ALG (its 16 colours as hue,\n"
    "saturation and value). The colours are 4-bit levels; the image is dithered to them.\n"
    "  --fit         the whole image shows, the rest of the screen is colour 0 (default)\n"
    "  --fill        the image covers the screen and what sticks out is cut off\n"
    "  --keep-band   the image keeps to rows 0-383; rows 384-399, under the message line,\n"
    "                stay colour 0\n"
    "\n"
    "export writes the picture BASE as vilo shows it to OUT.png. A missing plane file is all\n"
    "colour 0; without BASE.ALG the picture is shown in vilo's default palette.\n"
    "\n"
    "  --help        show this help and exit\n"
    "\n"
    "Exit status: 0 done, 1 failed (nothing is left half-written), 2 bad arguments.\n";

// Returns the exit status, so main can report and leave in one statement.
int usageError(const std::string& message) {
    std::fprintf(stderr, "vilo-picture: %s (try --help)\n", message.c_str());
    return 2;
}

// Gives no --help hint: the arguments were accepted, and the message comes from importPicture or
// exportPicture.
int failure(const std::string& message) {
    std::fprintf(stderr, "vilo-picture: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    // Help wins over every other check, so "import a.png --help" prints the usage and ends with 0
    // despite the missing BASE.
    for (const std::string& w : words) {
        if (w == "--help" || w == "-h") {
            std::fputs(usageText, stdout);
            return 0;
        }
    }
    if (words.empty()) return usageError("no command: import or export");

    // The command must come first: in "--fit import a.png b", "--fit" is taken as the command and
    // ends up as unknown.
    const std::string command = words[0];
    tool::ImportOptions options;
    bool fit = false, fill = false;
    std::vector<std::string> operands;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        // Options and operands may mix in any order after the command. A lone "-" counts as an
        // operand; a file name that starts with a dash needs a path in front, such as "./-x.png".
        if (w.size() > 1 && w[0] == '-') {
            if (command != "import") return usageError("export takes no options: " + w);
            if (w == "--fit")
                fit = true;
            else if (w == "--fill")
                fill = true;
            else if (w == "--keep-band")
                options.keepBand = true;
            else
                return usageError("unknown option " + w);
        } else {
            operands.push_back(w);
        }
    }
    // Tested after the loop so that the order of the two does not matter; repeating one of them is
    // harmless.
    if (fit && fill) return usageError("--fit and --fill exclude each other");
    // An empty argument fails the dash test above and lands among the operands, so it is caught
    // here before any file is touched.
    for (const std::string& o : operands)
        if (o.empty()) return usageError("an empty file name");
    // Fit is already the default in ImportOptions, so the fit flag serves only the conflict check.
    if (fill) options.framing = tool::Framing::Fill;

    std::string error;
    if (command == "import") {
        if (operands.size() != 2) return usageError("import needs IMAGE and BASE");
        if (!tool::importPicture(operands[0], operands[1], options, error)) return failure(error);
        return 0;
    }
    if (command == "export") {
        if (operands.size() != 2) return usageError("export needs BASE and OUT.png");
        if (!tool::exportPicture(operands[0], operands[1], error)) return failure(error);
        return 0;
    }
    return usageError("unknown command " + command + ": import or export");
}
