// The POSIX calls wasi-libc leaves out, as wasi_compat.h describes them, and the current folder
// a runner names.
#include "wasi_compat.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>

// What the runner knows of the host's files (module vilo_files). Each takes an absolute name.
// mode: the permission bits of the file (of a link itself when `follow` is 0), or -1 where the
// runner has none. chmod: 0, an errno value, or -1 where the runner has no modes.
extern "C" {
__attribute__((import_module("vilo_files"), import_name("mode"))) int
viloFilesMode(const char* path, size_t length, int follow);
__attribute__((import_module("vilo_files"), import_name("chmod"))) int
viloFilesChmod(const char* path, size_t length, int mode);
}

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

// `path` from the root: WASI's names are the runner's, so the runner finds the same file.
std::string absolute(const char* path) {
    if (path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

// The permission bits WASI leaves out: the host file's, where the runner gives them; else read
// and write as access() finds them, and search for a folder.
int withPermissions(const char* path, struct stat* st, int result, bool follow) {
    if (result != 0) return result;
    const int saved = errno;
    const std::string named = absolute(path);
    const int hostBits = viloFilesMode(named.data(), named.size(), follow ? 1 : 0);
    if (hostBits >= 0) {
        st->st_mode = (st->st_mode & S_IFMT) | (static_cast<mode_t>(hostBits) & 07777);
        errno = saved;
        return 0;
    }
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
    return withPermissions(path, st, ::stat(path, st), true);
}

extern "C" int vilo_wasi_lstat(const char* __restrict path, struct stat* __restrict st) {
    return withPermissions(path, st, ::lstat(path, st), false);
}

namespace {

// The absolute name each descriptor was opened by (open and close are wrapped at the link:
// -Wl,--wrap=open,--wrap=close), for fchmod, which WASI cannot do by descriptor.
constexpr int namedDescriptors = 64;
std::string openedAs[namedDescriptors];

} // namespace

extern "C" int __real_open(const char* path, int flags, ...);
extern "C" int __real_close(int fd);

extern "C" int __wrap_open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & O_CREAT) {
        va_list rest;
        va_start(rest, flags);
        mode = va_arg(rest, mode_t);
        va_end(rest);
    }
    const int fd = __real_open(path, flags, mode);
    if (fd >= 0 && fd < namedDescriptors) openedAs[fd] = absolute(path);
    return fd;
}

extern "C" int __wrap_close(int fd) {
    if (fd >= 0 && fd < namedDescriptors) openedAs[fd].clear();
    return __real_close(fd);
}

extern "C" int fchown(int, uid_t, gid_t) {
    return 0;
}

// The bits set on the file the descriptor was opened by, while it is still that file; nothing
// where the runner has no modes or the name is not known.
extern "C" int fchmod(int fd, mode_t mode) {
    if (fd < 0 || fd >= namedDescriptors || openedAs[fd].empty()) return 0;
    const std::string& named = openedAs[fd];
    struct stat opened;
    struct stat now;
    if (::fstat(fd, &opened) != 0 || ::stat(named.c_str(), &now) != 0) return -1;
    if (opened.st_dev != now.st_dev || opened.st_ino != now.st_ino) return 0;
    const int result = viloFilesChmod(named.data(), named.size(), static_cast<int>(mode & 07777));
    if (result > 0) {
        errno = result;
        return -1;
    }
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
