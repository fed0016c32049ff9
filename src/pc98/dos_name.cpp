// DOS names to host paths: splitting a Shift-JIS name into components (a backslash that is the
// trail byte of a double-byte character is no separator), the drive letters and their host
// directories, and the component-by-component lookup that ignores ASCII case the way DOS's file
// system does.
#include "pc98/dos_name.h"

#include "pc98/sjis.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace pc98::names {
namespace {

constexpr int driveCount = 26;
// The drive that is current when the program starts: A:, the drive a PC-9801 boots from.
constexpr int currentDrive = 0;

std::string driveDirectory[driveCount]; // empty: the current directory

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

bool equalIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The first entry of `directory` in byte order that equals `name` ignoring ASCII case, or empty.
std::string findIgnoringCase(const std::string& directory, const std::string& name) {
    DIR* dir = ::opendir(directory.empty() ? "/" : directory.c_str());
    if (!dir) return {};
    std::string best;
    while (const dirent* entry = ::readdir(dir)) {
        std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        if (!equalIgnoringAsciiCase(candidate, name)) continue;
        if (best.empty() || candidate < best) best = candidate;
    }
    ::closedir(dir);
    return best;
}

// The spelling of one component inside `directory`: as converted when that exists (so "." and
// ".." keep their meaning), else its raw bytes when those exist, else an entry equal ignoring
// case, else as converted.
std::string resolveComponent(const std::string& directory, const Component& c) {
    if (exists(join(directory, c.converted))) return c.converted;
    if (c.raw != c.converted && exists(join(directory, c.raw))) return c.raw;
    std::string found = findIgnoringCase(directory, c.converted);
    return found.empty() ? c.converted : found;
}

int driveIndex(char letter) {
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    return -1;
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

void clearDrives() {
    for (std::string& d : driveDirectory) d.clear();
}

std::string toHostPath(const char* dosName) {
    std::string name = dosName;
    std::string base;
    if (!name.empty() && name[0] == '/') {
        // A host path. Its components fall back to their raw bytes, so a UTF-8 path from the
        // host's command line is found even where it also reads as valid Shift-JIS.
        base = "/";
    } else if (name.size() >= 2 && name[1] == ':' && driveIndex(name[0]) >= 0) {
        base = driveRoot(driveIndex(name[0]));
        name.erase(0, 2);
    } else if (!name.empty() && name[0] == '\\') {
        base = driveRoot(currentDrive);
    } else {
        base = currentDirectory();
    }

    std::string path = base;
    for (const Component& c : split(name)) path = join(path, resolveComponent(path, c));
    return path;
}

} // namespace pc98::names
