// A fuzzer of hair script playback with its picture: one input split at each line "--" into a
// script and the files A:P.B1, A:P.R1, A:P.G1, A:P.E1 and A:P.ALG, written into a temporary
// folder made once (drive A), then the script A:S.HAI played as the program plays it, through a
// machine with a test host that answers every key wait with a space. Inputs with more than 32
// hair lines are passed over, so that one growth stays short. The machine must never read or
// write outside its memory, hang (the test host's bounded waits) or count more than 500 hairs.
#include "app/program_load.h"
#include "fake_host.h"
#include "hair/hair_table.h"
#include "pc98/machine.h"
#include "pc98/pc98.h"
#include "picture/palette.h"
#include "platform/lio.h"
#include "script/playback.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// The host's entry into the program is never taken here: the fuzzer calls playScript itself.
int programMain(int, char**) {
    return 0;
}

namespace {

constexpr const char* fileNames[] = {"S.HAI", "P.B1", "P.R1", "P.G1", "P.E1", "P.ALG"};
constexpr int fileCount = 6;
constexpr int maxHairLines = 32;

std::string folder;

void removeFiles() {
    for (const char* name : fileNames) std::remove((folder + "/" + name).c_str());
    rmdir(folder.c_str());
}

// The temporary folder, made at the first input and removed when the fuzzer ends.
const std::string& scratchFolder() {
    if (folder.empty()) {
        char path[] = "/tmp/vilo-fuzz-playback-XXXXXX";
        if (!mkdtemp(path)) std::abort();
        folder = path;
        std::atexit(removeFiles);
    }
    return folder;
}

// Splits the input at each line "--"; the parts past the files' count stay in the last file.
void writeFiles(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (int f = 0; f < fileCount; ++f) {
        const std::string path = scratchFolder() + "/" + fileNames[f];
        std::remove(path.c_str());
        if (start > input.size()) continue; // no such part: the file is missing
        size_t end = f + 1 < fileCount ? input.find("\n--\n", start) : std::string::npos;
        if (end == std::string::npos) end = input.size();
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) std::abort();
        std::fwrite(input.data() + start, 1, end - start, out);
        std::fclose(out);
        start = end + 4;
    }
}

int hairLines(const uint8_t* data, size_t size) {
    int lines = 0;
    for (size_t i = 0; i < size; ++i)
        if ((data[i] == 'K' || data[i] == 'k') && (i == 0 || data[i - 1] == '\n')) ++lines;
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (hairLines(data, size) > maxHairLines) return 0;
    writeFiles(data, size);
    static test::FakeHost host;
    host = test::FakeHost{};
    host.feed = [] {
        const uint8_t space = ' ';
        pc98::typeBytes(&space, 1);
        return true;
    };
    pc98::Config config;
    config.drives.push_back({'A', scratchFolder()});
    test::powerOn(host, config);
    loadProgram();
    if (lioInstall() != 1) std::abort();
    lioScreen(3, 0, 0, 1);
    workingPalette = defaultPalette;
    try {
        playScript("A:S.HAI");
    } catch (const test::Stalled&) {
        std::abort();
    } catch (const test::Spinning&) {
        std::abort();
    }
    if (hairCount < 0 || hairCount > 500) std::abort();
    return 0;
}
