// A fuzzer of DOS names and the Shift-JIS conversions: the bytes up to the first NUL are a DOS
// name, mapped to a host path with drives in a temporary directory made once and, unless it is a
// host absolute path, opened for reading through INT 21h; all the bytes are also converted from
// Shift-JIS to UTF-8 and from UTF-8 to Shift-JIS. Nothing may crash or read out of bounds; a name
// that is no host absolute path must map inside its drive's directory (for a name without a drive,
// drive A's; to read, a relative one may also be found in the current directory) with no `.` or
// `..` left; a name longer than DOS takes must name nothing; the conversions must give well-formed
// UTF-8 and convert back to the same characters.
#include "common/sjis.h"
#include "dos_calls.h"
#include "fake_host.h"
#include "pc98/dos_file.h"
#include "pc98/dos_name.h"
#include "pc98/machine.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// The host's entry into the program is never taken here.
int programMain(int, char**) {
    return 0;
}

namespace {

namespace fs = std::filesystem;

// The temporary directory holds drives A (`a`) and B (`b`), and a file beside them that a `..` that
// left a drive would find. Every other drive is the current directory, which stays the fuzzer's own
// so that it writes what it finds where it was told; a name without a drive is on drive A.
struct Place {
    std::string root, cwd, driveA, driveB;
};

void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// Kept to the end of the process, after which the directory is removed.
const Place& place() {
    static const Place& p = *[] {
        char pattern[] = "/tmp/vilo-fuzz-names-XXXXXX";
        char resolved[PATH_MAX];
        if (!::mkdtemp(pattern) || !::realpath(pattern, resolved)) std::abort();
        const std::string root = resolved;
        if (!::getcwd(resolved, sizeof resolved)) std::abort();
        auto* made = new Place{root, resolved, root + "/a", root + "/b"};
        for (const char* f : {"OUT.B1", "a/PIC.B1", "a/Dir/X.R1", "a/\u301C.B1", "a/\uFF5E.B1",
                              "a/ﾃｩ.hai", "a/é.hai", "a/.B1", "b/F.B1", "b/Sub/表.B1"})
            touch(fs::path(root) / f);
        std::atexit([] { fs::remove_all(place().root); });
        return made;
    }();
    return p;
}

// The drive letter a name starts with, or NUL.
char driveLetter(const std::string& name) {
    const char letter = name.size() >= 2 && name[1] == ':' ? name[0] : '\0';
    return (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z') ? letter : '\0';
}

// The directory a name that is no host absolute path lies in, as the names layer spells it.
std::string baseOf(const std::string& name, const Place& p) {
    const char letter = driveLetter(name);
    if (letter != '\0') {
        if (letter == 'a' || letter == 'A') return p.driveA;
        if (letter == 'b' || letter == 'B') return p.driveB;
        return p.cwd;
    }
    return p.driveA;
}

// The path lies in `base`: the base itself or below it, with no empty, `.` or `..` component.
bool inside(const std::string& path, const std::string& base) {
    if (path == base) return true;
    if (path.compare(0, base.size() + 1, base + "/") != 0) return false;
    size_t start = base.size() + 1;
    for (;;) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

bool wellFormedUtf8(const std::string& s) {
    size_t pos = 0;
    uint32_t cp = 0;
    while (pos < s.size())
        if (!pc98::sjis::nextUtf8(s, pos, cp)) return false;
    return true;
}

void checkName(const std::string& name, const Place& p) {
    const pc98::names::HostName host = pc98::names::toHostPath(name.c_str());
    if (name.size() > pc98::names::maxNameLength && host.fault != pc98::names::HostName::badPath)
        std::abort();
    if (!name.empty() && name[0] == '/') return; // the host's own path: never opened here
    if (host.fault == pc98::names::HostName::none && !inside(host.path, baseOf(name, p)))
        std::abort();
    if (name.size() > 0x3000) return; // the data segment's room for it
    // To read, a relative name without a drive that is not on drive A may be found in the current
    // directory.
    const pc98::names::HostName read = pc98::names::toHostPathToRead(name.c_str());
    if (read.fault == pc98::names::HostName::none && read.path != host.path &&
        !(name[0] != '\\' && driveLetter(name) == '\0' && inside(read.path, p.cwd)))
        std::abort();
    test::DosResult open = test::dosOpenOrCreate(0x3D, name, 0);
    if (open.failed) return;
    if (read.fault != pc98::names::HostName::none) std::abort();
    if (pc98::files::hostPath(open.ax) != read.path) std::abort();
    test::dosClose(open.ax);
}

void checkConversions(const std::string& bytes) {
    using namespace pc98::sjis;
    const std::string utf8 = toUtf8(bytes);
    if (!wellFormedUtf8(utf8)) std::abort();
    std::string back;
    if (fromUtf8(utf8, back) && toUtf8(back) != utf8) std::abort();

    // Every character Shift-JIS encodes decodes to itself or to the table's spelling of it.
    size_t pos = 0;
    while (pos < bytes.size()) {
        uint32_t cp = 0;
        if (!nextUtf8(bytes, pos, cp)) continue;
        uint8_t code[2];
        const int n = encode(cp, code);
        if (n == 0) continue;
        const uint32_t decoded = n == 1 ? decodeSingle(code[0]) : decodeDouble(code[0], code[1]);
        if (decoded != cp && decoded != tableSpelling(cp)) std::abort();
    }
    int unencodable = 0;
    const std::vector<std::string> characters = charactersFromUtf8(bytes, unencodable);
    for (const std::string& c : characters)
        if (c.empty() || c.size() > 2) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Place& p = place();
    static test::FakeHost host;
    static const bool on = [] {
        pc98::Config config;
        config.drives = {{'A', place().driveA}, {'B', place().driveB}};
        test::powerOn(host, config);
        return true;
    }();
    (void)on;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    checkName(std::string(bytes.c_str()), p);
    checkConversions(bytes);
    pc98::files::closeAll();
    return 0;
}
