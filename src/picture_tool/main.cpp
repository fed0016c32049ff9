// vilo-picture's command line:
// - `import IMAGE BASE [--fit|--fill] [--gravity G] [--aspect A] [--keep-band]`;
// - `export BASE OUT.png`.
// Usage errors end with status 2, failures with status 1. Each is one line on standard error.
#include "picture_tool.h"
#include "vips_support.h"
#include "whole_file.h"

#include "common/output_file.h"
#include "common/plane_files.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <strings.h>
#include <vector>

namespace {

const char* const usageText =
    "Usage: vilo-picture import IMAGE BASE [--fit|--fill] [--gravity WHERE]\n"
    "                          [--aspect SHAPE] [--keep-band]\n"
    "       vilo-picture export BASE OUT.png\n"
    "Turns an image into a picture for vilo, and a picture back into an image.\n"
    "\n"
    "import reads a PNG, JPEG, GIF, WebP or TIFF of at most 100 million pixels.\n"
    "It writes BASE.B1, BASE.R1, BASE.G1 and BASE.E1 (the four bit planes of the\n"
    "640 x 400 screen) and BASE.ALG (its 16 colours as hue, saturation and value).\n"
    "The image is turned upright by its EXIF orientation, converted to sRGB by its\n"
    "colour profile and laid over black where it is transparent. The colours are\n"
    "4-bit levels; the image is dithered to them.\n"
    "  --fit           the whole image shows, the rest of the screen is colour 0\n"
    "                  (default)\n"
    "  --fill          the image covers the screen and what sticks out is cut off\n"
    "  --gravity WHERE center (default), top, bottom, left or right: the part\n"
    "                  --fill keeps (top keeps a portrait's head), or the side --fit\n"
    "                  puts the image against\n"
    "  --aspect SHAPE  square (default): for vilo shown with square pixels;\n"
    "                  4:3: for vilo shown in the 4:3 shape (vilo --aspect 4:3),\n"
    "                  whose pixels are 1.2 times as tall as wide, so the image is\n"
    "                  squeezed to keep its shape there\n"
    "  --keep-band     the image keeps to rows 0-383; rows 384-399, under the\n"
    "                  message line, stay colour 0\n"
    "\n"
    "export writes the picture BASE as vilo shows it to OUT.png (or to a device\n"
    "such as /dev/stdout). A missing plane file is all colour 0; without BASE.ALG\n"
    "the picture is shown in vilo's default palette. The PNG is written whole or\n"
    "not at all.\n"
    "\n"
    "  -h, --help      show this help and exit\n"
    "  -V, --version   show the version and exit\n"
    "\n"
    "Exit status: 0 done, 1 failed (nothing is left half-written), 2 bad arguments\n"
    "(also a BASE that names a folder, or a picture file that is a folder, a FIFO\n"
    "or a device).\n";

int usageError(const std::string& message) {
    std::fprintf(stderr, "vilo-picture: %s (try --help)\n", message.c_str());
    return 2;
}

// A file named that cannot serve: a picture's name that is a folder, a plane file that is a FIFO.
// It is refused as bad arguments are, before anything is read or written.
int refused(const std::string& message) {
    std::fprintf(stderr, "vilo-picture: %s\n", message.c_str());
    return 2;
}

int failure(const std::string& message) {
    std::fprintf(stderr, "vilo-picture: %s\n", message.c_str());
    return 1;
}

// A file name (after the last '/') of something and ".png", in any case.
bool endsWithPng(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".png") == 0;
}

struct Choice {
    const char* word;
    tool::Gravity gravity;
};
constexpr Choice gravities[] = {
    {"center", tool::Gravity::Center}, {"centre", tool::Gravity::Center},
    {"top", tool::Gravity::Top},       {"bottom", tool::Gravity::Bottom},
    {"left", tool::Gravity::Left},     {"right", tool::Gravity::Right},
};

// Runs the command once the words are known to be good: libvips is started for it.
int run(const char* argv0, const std::string& command, const std::vector<std::string>& operands,
        const tool::Geometry& geometry) {
    std::string error;
    if (!tool::startVips(argv0, error)) return failure(error);
    const bool ok = command == "import"
                        ? tool::importPicture(operands[0], operands[1], geometry, error)
                        : tool::exportPicture(operands[0], operands[1], error);
    tool::stopVips();
    return ok ? 0 : failure(error);
}

} // namespace

int main(int argc, char** argv) {
    // A PNG written to a pipe whose reader has gone is a write error (Broken pipe), not a kill.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    for (const std::string& w : words) {
        if (w == "--help" || w == "-h") {
            std::fputs(usageText, stdout);
            return 0;
        }
        if (w == "--version" || w == "-V") {
            std::puts("vilo-picture " VILO_VERSION);
            return 0;
        }
    }
    if (words.empty()) return usageError("no command: import or export");

    const std::string command = words[0];
    if (command != "import" && command != "export")
        return usageError("unknown command " + command + ": import or export");
    tool::Geometry geometry;
    bool fit = false, fill = false;
    std::vector<std::string> operands;
    for (size_t i = 1; i < words.size(); ++i) {
        std::string w = words[i];
        if (w.size() > 1 && w[0] == '-') {
            if (command != "import") return usageError("export takes no options: " + w);
            // --gravity and --aspect take a value, as the next word or after '='.
            std::string value;
            bool hasValue = false;
            if (size_t eq = w.find('='); eq != std::string::npos) {
                value = w.substr(eq + 1);
                w.resize(eq);
                hasValue = true;
            }
            const bool takesValue = w == "--gravity" || w == "--aspect";
            if (takesValue && !hasValue) {
                if (i + 1 >= words.size()) return usageError(w + " needs a value");
                value = words[++i];
            } else if (!takesValue && hasValue) {
                return usageError(w + " takes no value");
            }
            if (w == "--fit") {
                fit = true;
            } else if (w == "--fill") {
                fill = true;
            } else if (w == "--keep-band") {
                geometry.keepBand = true;
            } else if (w == "--gravity") {
                const Choice* found = nullptr;
                for (const Choice& c : gravities)
                    if (value == c.word) found = &c;
                if (!found)
                    return usageError("--gravity is center, top, bottom, left or right, not " +
                                      value);
                geometry.gravity = found->gravity;
            } else if (w == "--aspect") {
                if (value == "4:3")
                    geometry.fourThree = true;
                else if (value == "square")
                    geometry.fourThree = false;
                else
                    return usageError("--aspect is square or 4:3, not " + value);
            } else {
                return usageError("unknown option " + w);
            }
        } else {
            operands.push_back(w);
        }
    }
    if (fit && fill) return usageError("--fit and --fill exclude each other");
    for (const std::string& o : operands)
        if (o.empty()) return usageError("an empty file name");
    if (fill) geometry.framing = tool::Framing::Fill;

    if (command == "import") {
        if (operands.size() != 2) return usageError("import needs IMAGE and BASE");
    } else {
        if (operands.size() != 2) return usageError("export needs BASE and OUT.png");
        // A device or pipe takes the PNG whatever its name.
        if (!endsWithPng(operands[1]) && !tool::isDeviceOrPipe(operands[1]))
            return usageError("export writes PNG files only: " + operands[1] +
                              " does not end in .png");
    }
    // The picture's files are BASE.B1 .. BASE.ALG: BASE must name a file, not a folder.
    const std::string& base = command == "import" ? operands[1] : operands[0];
    std::string problem;
    if (!host::checkOutputName(base, nullptr, problem)) return refused("BASE " + problem);
    if (command == "export" && !host::checkPictureFiles(base, problem)) return refused(problem);
    return run(argv[0], command, operands, geometry);
}
