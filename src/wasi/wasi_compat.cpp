// The POSIX calls wasi-libc leaves out, as wasi_compat.h describes them, and the current folder
// a runner names.
#include "wasi_compat.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The parts of a name between its slashes.
std::vector<std::string> partsOf(const std::string& path) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        if (slash > at) parts.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return parts;
}

} // namespace

extern "C" char* realpath(const char* __restrict path, char* __restrict resolved) {
    if (!path || !*path) {
        errno = path ? ENOENT : EINVAL;
        return nullptr;
    }
    std::string rest = path;
    if (rest[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) return nullptr;
        rest = std::string(cwd) + "/" + rest;
    }
    std::vector<std::string> pending = partsOf(rest);
    std::vector<std::string> done;
    int linksFollowed = 0;
    for (size_t i = 0; i < pending.size(); ++i) {
        const std::string& part = pending[i];
        if (part == ".") continue;
        if (part == "..") {
            if (!done.empty()) done.pop_back();
            continue;
        }
        std::string here;
        for (const std::string& d : done) here += "/" + d;
        here += "/" + part;
        struct stat st;
        if (::lstat(here.c_str(), &st) != 0) return nullptr;
        if (S_ISLNK(st.st_mode)) {
            if (++linksFollowed > 40) {
                errno = ELOOP;
                return nullptr;
            }
            char target[PATH_MAX];
            const ssize_t n = ::readlink(here.c_str(), target, sizeof target - 1);
            if (n < 0) return nullptr;
            target[n] = '\0';
            std::vector<std::string> next = partsOf(target);
            if (target[0] == '/') done.clear();
            next.insert(next.end(), pending.begin() + static_cast<long>(i) + 1, pending.end());
            pending = next;
            i = static_cast<size_t>(-1);
            continue;
        }
        if (i + 1 < pending.size() && !S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return nullptr;
        }
        done.push_back(part);
    }
    std::string out;
    for (const std::string& d : done) out += "/" + d;
    if (out.empty()) out = "/";
    if (out.size() >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    std::memcpy(resolved, out.c_str(), out.size() + 1);
    return resolved;
}

namespace {

// The permission bits WASI leaves out: read and write as access() finds them, and search for a
// folder.
int withPermissions(const char* path, struct stat* st, int result) {
    if (result != 0) return result;
    const int saved = errno;
    mode_t bits = 0;
    if (::access(path, R_OK) == 0) bits |= S_IRUSR | S_IRGRP | S_IROTH;
    if (::access(path, W_OK) == 0) bits |= S_IWUSR | S_IWGRP | S_IWOTH;
    if (S_ISDIR(st->st_mode)) bits |= S_IXUSR | S_IXGRP | S_IXOTH;
    st->st_mode |= bits;
    errno = saved;
    return 0;
}

} // namespace

// wasi-libc's own, which the macros of wasi_compat.h hide.
#undef stat
#undef lstat
extern "C" int vilo_wasi_stat(const char* __restrict path, struct stat* __restrict st) {
    return withPermissions(path, st, ::stat(path, st));
}

extern "C" int vilo_wasi_lstat(const char* __restrict path, struct stat* __restrict st) {
    return withPermissions(path, st, ::lstat(path, st));
}

extern "C" int fchown(int, uid_t, gid_t) {
    return 0;
}

extern "C" int fchmod(int, mode_t) {
    return 0;
}

extern "C" int sigaction(int, const struct sigaction* __restrict,
                         struct sigaction* __restrict previous) {
    if (previous) *previous = {};
    return 0;
}

extern "C" int sigemptyset(sigset_t* set) {
    std::memset(set, 0, sizeof *set);
    return 0;
}

extern "C" int flock(int, int) {
    return 0;
}

// WASI has no current folder of its own: wasi-libc starts every program in "/". A runner may name
// the folder the program was started in (PWD, as run_wasi.mjs does). That folder is taken as the
// current folder before main. So relative names mean what they do natively.
__attribute__((constructor)) static void startInTheRunnersFolder() {
    const char* pwd = std::getenv("PWD");
    if (pwd && *pwd == '/') ::chdir(pwd);
}
