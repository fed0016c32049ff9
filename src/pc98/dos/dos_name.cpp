// DOS names to host paths. This file owns:
//   splitting a Shift-JIS name into components (a backslash that is the trail byte of a
//   double-byte character is no separator);
//   the names that are no DOS names: no base name, or a character DOS never takes;
//   `.` and `..` within a drive;
//   the drive letters, their host directories and the folders read beneath them;
//   the lookup, one component at a time. It ignores ASCII case, as DOS's file system does. It
//   also ignores the differences between the Unicode spellings hosts use for Shift-JIS
//   characters.
#include "pc98/dos_name.h"

#include "common/sjis.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc98::names {
namespace {

constexpr int driveCount = 26;
// The drive that is current when the program starts: A:, the drive a PC-9801 boots from.
constexpr int currentDrive = 0;

std::string driveDirectory[driveCount]; // empty: the current directory
std::string lowerDirectory[driveCount]; // read beneath the drive; empty: none
// The folder of the text file being read, where names read meanwhile are looked for first; empty:
// none (names::findBesideTextFiles).
std::string besideFolder;

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string currentDirectory() {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer)) return buffer;
    return ".";
}

// The host directory a drive stands for, as an absolute path where possible.
std::string driveRoot(int drive) {
    const std::string& dir = driveDirectory[drive];
    if (dir.empty()) return currentDirectory();
    if (dir[0] == '/') return dir;
    return currentDirectory() + "/" + dir;
}

std::string join(const std::string& directory, const std::string& name) {
    if (directory.empty() || directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// True when every byte is a character of Shift-JIS that CP932 maps.
bool validSjis(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<uint8_t>(bytes[i]);
        if (sjis::isLeadByte(b)) {
            if (i + 1 >= bytes.size()) return false;
            if (!sjis::decodeDouble(b, static_cast<uint8_t>(bytes[i + 1]))) return false;
            ++i;
        } else if (!sjis::decodeSingle(b)) {
            return false;
        }
    }
    return true;
}

// One component of a name: its bytes as given and the host's spelling of them.
struct Component {
    std::string raw;
    std::string converted;
};

// Splits at backslashes and slashes that are not the second byte of a double-byte character.
// Empty components (doubled or leading separators) are dropped.
std::vector<Component> split(const std::string& name) {
    std::vector<Component> parts;
    std::string current;
    auto finish = [&]() {
        if (current.empty()) return;
        parts.push_back({current, validSjis(current) ? sjis::toUtf8(current) : current});
        current.clear();
    };
    for (size_t i = 0; i < name.size(); ++i) {
        auto b = static_cast<uint8_t>(name[i]);
        if (sjis::isLeadByte(b) && i + 1 < name.size() &&
            sjis::isTrailByte(static_cast<uint8_t>(name[i + 1]))) {
            current += name[i];
            current += name[++i];
        } else if (b == '\\' || b == '/') {
            finish();
        } else {
            current += name[i];
        }
    }
    finish();
    return parts;
}

// The characters of a host name for comparing: its UTF-8 characters. Each byte that is no part
// of one stands on its own, marked so that it equals no character.
std::vector<uint32_t> charactersOf(const std::string& name) {
    constexpr uint32_t strayByte = 0x80000000u;
    std::vector<uint32_t> out;
    size_t pos = 0;
    while (pos < name.size()) {
        const size_t start = pos;
        uint32_t cp = 0;
        if (sjis::nextUtf8(name, pos, cp)) {
            out.push_back(cp);
            continue;
        }
        for (size_t i = start; i < pos; ++i)
            out.push_back(strayByte | static_cast<uint8_t>(name[i]));
    }
    return out;
}

uint32_t asciiLower(uint32_t c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// How far a directory entry is from a spelling:
//   0 equal; 1 equal ignoring ASCII case;
//   2 equal but for the other Unicode spellings of Shift-JIS characters; 3 both;
//   notEqual otherwise.
constexpr int notEqual = 4;
int distance(const std::string& entry, const std::string& spelling) {
    const std::vector<uint32_t> a = charactersOf(entry), b = charactersOf(spelling);
    if (a.size() != b.size()) return notEqual;
    bool caseDiffers = false, spellingDiffers = false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        const uint32_t x = asciiLower(a[i]), y = asciiLower(b[i]);
        if (x == y) {
            caseDiffers = true;
        } else if (sjis::tableSpelling(x) == sjis::tableSpelling(y)) {
            spellingDiffers = true;
        } else {
            return notEqual;
        }
    }
    return (spellingDiffers ? 2 : 0) + (caseDiffers ? 1 : 0);
}

// The entry of `directory` nearest to `spelling` that is not equal to it. First the table's
// spelling in another case, then the other spellings, then those in another case. Among entries
// as near, the first in byte order wins. Empty when none is near.
std::string findNear(const std::string& directory, const std::string& spelling) {
    DIR* dir = ::opendir(directory.empty() ? "/" : directory.c_str());
    if (!dir) return {};
    std::string best;
    int bestDistance = notEqual;
    while (const dirent* entry = ::readdir(dir)) {
        std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        const int d = distance(candidate, spelling);
        if (d == 0 || d == notEqual) continue;
        if (d < bestDistance || (d == bestDistance && candidate < best)) {
            best = candidate;
            bestDistance = d;
        }
    }
    ::closedir(dir);
    return best;
}

// True when a name's bytes are well-formed UTF-8 with a character that Shift-JIS cannot encode.
// The program's own names are Shift-JIS made from characters it can encode. So such bytes are
// the host's spelling of a name that could not be given to the program in Shift-JIS. (The command
// line passes it on unconverted.) Shift-JIS may happen to read so: ﾃｩ, C3h A9h, is UTF-8 é. It
// is still found under its Shift-JIS reading where the host's spelling does not exist.
bool readsAsHostUtf8(const std::string& name) {
    bool unencodable = false;
    size_t pos = 0;
    while (pos < name.size()) {
        uint32_t cp = 0;
        if (!sjis::nextUtf8(name, pos, cp)) return false;
        uint8_t code[2];
        if (sjis::encode(cp, code) == 0) unencodable = true;
    }
    return unencodable;
}

// The spelling of one component inside `directory`. The first spelling is the name as converted,
// or the raw bytes of a name that reads as the host's UTF-8; the second is the other. Tried in
// this order:
//   the first spelling, when it exists (so "." and ".." of a host path keep their meaning);
//   the second, when it exists;
//   the entry nearest to the first, then the one nearest to the second;
//   else the name as converted: the table's spelling.
std::string resolveComponent(const std::string& directory, const Component& c,
                             bool hostBytesFirst) {
    const std::string& first = hostBytesFirst ? c.raw : c.converted;
    const std::string& second = hostBytesFirst ? c.converted : c.raw;
    if (exists(join(directory, first))) return first;
    if (second != first && exists(join(directory, second))) return second;
    std::string found = findNear(directory, first);
    if (found.empty() && second != first) found = findNear(directory, second);
    return found.empty() ? c.converted : found;
}

// A component that DOS would not take as a name: one with nothing before its extension (".B1", or
// "..."), as opposed to "." and "..".
bool hasNoBaseName(const std::string& component) {
    return component[0] == '.' && component != "." && component != "..";
}

// True for a component with a character that DOS never takes in a name: `< > | " * ?`, or a `:`
// (the drive's own was taken off before). A trail byte of a double-byte character is no such
// character, though `|` is among the trail bytes' values.
bool hasForbiddenCharacter(const std::string& component) {
    for (size_t i = 0; i < component.size(); ++i) {
        const auto b = static_cast<uint8_t>(component[i]);
        if (sjis::isLeadByte(b) && i + 1 < component.size() &&
            sjis::isTrailByte(static_cast<uint8_t>(component[i + 1]))) {
            ++i;
            continue;
        }
        switch (b) {
        case '<':
        case '>':
        case '|':
        case '"':
        case '*':
        case '?':
        case ':': return true;
        default: break;
        }
    }
    return false;
}

int driveIndex(char letter) {
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    return -1;
}

// True for a name without a drive letter that starts neither at the root nor at the host's root.
// DOS takes such a name in the current directory of the current drive.
bool isBare(const char* dosName) {
    if (dosName[0] == '/' || dosName[0] == '\\') return false;
    return !(dosName[0] && dosName[1] == ':' && driveIndex(dosName[0]) >= 0);
}

// The host path of a DOS name whose bare form starts in `bareBase`.
HostName resolve(const char* dosName, const std::string& bareBase) {
    std::string name = dosName;
    if (name.size() > maxNameLength) return {HostName::badPath, {}};
    std::string base;
    const bool hostAbsolute = !name.empty() && name[0] == '/';
    if (hostAbsolute) {
        // A host path. Its components fall back to their raw bytes, so a UTF-8 path from the
        // host's command line is found even where it also reads as valid Shift-JIS.
        base = "/";
    } else if (name.size() >= 2 && name[1] == ':' && driveIndex(name[0]) >= 0) {
        base = driveRoot(driveIndex(name[0]));
        name.erase(0, 2);
    } else if (!name.empty() && name[0] == '\\') {
        base = driveRoot(currentDrive);
    } else {
        base = bareBase;
    }

    // A host absolute path keeps the host's names: only its file part must have a base name.
    const std::vector<Component> parts = split(name);
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        if (((last || !hostAbsolute) && hasNoBaseName(parts[i].raw)) ||
            (!hostAbsolute && hasForbiddenCharacter(parts[i].raw)))
            return {last ? HostName::badFile : HostName::badPath, {}};
    }
    const bool hostBytesFirst = readsAsHostUtf8(name);
    std::vector<std::string> below; // the host's spellings of the components under `base`
    std::string path = base;
    for (const Component& c : parts) {
        if (!hostAbsolute && (c.raw == "." || c.raw == "..")) {
            if (c.raw == ".." && !below.empty()) below.pop_back();
            path = base;
            for (const std::string& b : below) path = join(path, b);
            continue;
        }
        below.push_back(resolveComponent(path, c, hostBytesFirst));
        path = join(path, below.back());
    }
    return {HostName::none, path};
}

} // namespace

int driveOf(const char* dosName) {
    if (dosName[0] && dosName[1] == ':' && driveIndex(dosName[0]) >= 0)
        return driveIndex(dosName[0]);
    return currentDrive;
}

void setDrive(char letter, const std::string& directory) {
    int drive = driveIndex(letter);
    if (drive >= 0) driveDirectory[drive] = directory;
}

void setLowerFolder(char letter, const std::string& folder) {
    int drive = driveIndex(letter);
    if (drive >= 0) lowerDirectory[drive] = folder;
}

void clearDrives() {
    for (std::string& d : driveDirectory) d.clear();
    for (std::string& d : lowerDirectory) d.clear();
    besideFolder.clear();
}

void setBesideFolder(const std::string& folder) {
    besideFolder = folder;
}

HostName toHostPath(const char* dosName) {
    // The current directory of the current drive is its root: the host directory the drive is
    // mapped to, which for an unmapped drive is the host's current directory.
    return resolve(dosName, driveRoot(currentDrive));
}

HostName toHostPathToRead(const char* dosName) {
    // The name without its drive letter and root: as a folder's root would take it.
    const char* below = dosName;
    if (below[0] && below[1] == ':' && driveIndex(below[0]) >= 0) below += 2;
    while (*below == '\\' || *below == '/') ++below;
    // Beside the text file being read.
    if (!besideFolder.empty() && dosName[0] != '/') {
        HostName beside = resolve(below, besideFolder);
        if (beside.fault == HostName::none && exists(beside.path)) return beside;
    }
    HostName onDrive = toHostPath(dosName);
    if (onDrive.fault == HostName::none && exists(onDrive.path)) return onDrive;
    // Beneath the drive: its lower folder stands for its root.
    const std::string& lower = lowerDirectory[driveOf(dosName)];
    if (!lower.empty() && dosName[0] != '/') {
        HostName beneath = resolve(below, lower);
        if (beneath.fault == HostName::none && exists(beneath.path)) return beneath;
    }
    if (!isBare(dosName) || driveDirectory[currentDrive].empty()) return onDrive;
    HostName here = resolve(dosName, currentDirectory());
    if (here.fault == HostName::none && exists(here.path)) return here;
    return onDrive;
}

} // namespace pc98::names
