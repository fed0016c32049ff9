// The user's pictures folder, as the XDG user directories name it.
// Also screenshot file names that never overwrite an earlier screenshot.
#include "host/window_support/pictures_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string homeDir() {
    std::string home = environment("HOME");
    if (!home.empty()) return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// mkdir -p.
bool makeDirectories(const std::string& path, std::string& error) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0755) != 0) {
            const int failure = errno;
            if (!exists(part)) {
                error = "cannot create the folder " + part + ": " + std::strerror(failure);
                return false;
            }
        }
        if (slash == std::string::npos) return true;
    }
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::string picturesDirFromUserDirs(const std::string& text, const std::string& home) {
    std::istringstream lines(text);
    std::string line;
    std::string found;
    while (std::getline(lines, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        const std::string key = "XDG_PICTURES_DIR=";
        if (line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        if (value.size() >= 2 && value.front() == '"') {
            const size_t close = value.find('"', 1);
            value = value.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        }
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        found = value;
    }
    return found;
}

bool picturesDir(std::string& dir, std::string& error) {
    const std::string home = homeDir();
    dir = environment("XDG_PICTURES_DIR");
    if (dir.empty()) {
        std::string config = environment("XDG_CONFIG_HOME");
        if (config.empty()) config = home + "/.config";
        dir = picturesDirFromUserDirs(readFile(config + "/user-dirs.dirs"), home);
    }
    if (dir.empty()) {
        if (home.empty()) {
            error = "no home folder to save screenshots in";
            return false;
        }
        dir = home + "/Pictures";
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return makeDirectories(dir, error);
}

std::string screenshotPath(const std::string& dir, const std::tm& localTime,
                           const std::string& extension) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &localTime);
    const std::string base = dir + "/vilo-" + stamp;
    std::string path = base + extension;
    for (int n = 2; exists(path); ++n) path = base + "-" + std::to_string(n) + extension;
    return path;
}

} // namespace host
