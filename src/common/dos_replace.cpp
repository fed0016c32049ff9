// Replacing a host file atomically:
// - following a path's symbolic links to the file it names;
// - creating the temporary file beside it exclusively, with its owner and permissions;
// - the commit: flush, rename and directory sync;
// - the hidden files of earlier replacements killed before their rename, removed by the next one.
// Where the directory refuses new files, the file itself is written in place instead.
#include "common/dos_replace.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc98::replacing {
namespace {

constexpr int maxLinks = 40;        // as the kernel's own limit on links in a path
constexpr size_t maxBaseKept = 96;  // of the target's name in the temporary file's name
constexpr int maxAttempts = 100;    // names tried before giving up on a crowded directory
constexpr size_t suffixDigits = 12; // hex digits after the temporary file's prefix

std::string parentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string join(const std::string& directory, const std::string& name) {
    if (directory.empty() || directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// The path of what `path` finally names. Each symbolic link is replaced by its contents. A
// relative one is read from the link's own directory. What is finally named need not exist.
bool followLinks(std::string path, std::string& named) {
    for (int depth = 0; depth <= maxLinks; ++depth) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) return false;
            named = path;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            named = path;
            return true;
        }
        char link[PATH_MAX];
        ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
        if (n < 0) return false;
        link[n] = '\0';
        path = link[0] == '/' ? std::string(link) : join(parentOf(path), link);
    }
    errno = ELOOP;
    return false;
}

// Hex digits that differ from one call to the next and between processes.
std::string uniqueSuffix() {
    static uint64_t counter = 0;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t mix = static_cast<uint64_t>(::getpid()) << 40 ^
                   static_cast<uint64_t>(now.tv_sec) * 1000000007u ^
                   static_cast<uint64_t>(now.tv_nsec) ^ ++counter * 0x9E3779B97F4A7C15u;
    char text[20];
    static_assert(suffixDigits == 12, "the format's width");
    std::snprintf(text, sizeof text, "%012llx",
                  static_cast<unsigned long long>(mix & 0xFFFFFFFFFFFFull));
    return text;
}

// The earlier file's owner and permission bits, given to the file that replaces it.
// The owner is given where the host allows; only root gives a file to another user.
bool takeOwnerAndMode(int fd, const struct stat& earlier) {
    if (::fchown(fd, earlier.st_uid, earlier.st_gid) != 0) {
        // Keeps our own owner; the group and mode below still follow the earlier file.
    }
    return ::fchmod(fd, earlier.st_mode & 07777) == 0;
}

// True when a failed create in a directory means that the directory takes no new files.
bool directoryRefuses(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// Opens the regular file `target` itself for reading and writing, emptied.
int openInPlace(const std::string& target) {
    int fd = ::open(target.c_str(), O_RDWR | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) { // replaced since it was looked at
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

bool isSuffix(const char* text) {
    size_t n = 0;
    for (; text[n]; ++n)
        if (!std::isxdigit(static_cast<unsigned char>(text[n]))) return false;
    return n == suffixDigits;
}

// A replacement holds a lock on its temporary file from its creation to the rename. A process
// killed in between leaves the file, and its lock goes with the process. So each file of
// `prefix` (the directory's path, then the hidden name's start) that nobody holds is a leftover,
// and is removed. A file being written by another save is locked, and stays.
void removeLeftovers(const std::string& directory, const std::string& prefix) {
    const std::string start = nameOf(prefix);
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, start.size(), start) != 0 || !isSuffix(name.c_str() + start.size()))
            continue;
        const std::string path = join(directory, name);
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

// Opens the temporary file once more and takes on it the lock that marks it as in use. The lock
// is on a descriptor of its own, so it outlasts the close of the written one until the rename.
// False when the file is no longer ours to use: another save's sweep holds it, or has removed its
// name before the lock was taken. Where the file cannot be opened again or locked (a file system
// without locks), it is written unlocked (`lock` -1).
bool holdAsOurs(const std::string& temporary, int& lock) {
    lock = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(lock);
        lock = -1;
        if (held) return false;
    }
    if (::access(temporary.c_str(), F_OK) == 0) return true;
    if (lock >= 0) ::close(lock);
    lock = -1;
    return false;
}

// Makes the rename durable; the rename has happened whether this succeeds or not.
void syncDirectory(const std::string& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

int begin(const std::string& path, Replacement& replacement, bool orInPlace) {
    replacement.inPlace = false;
    replacement.lock = -1;
    std::string named;
    if (!followLinks(path, named)) return -1;
    char directory[PATH_MAX];
    if (!::realpath(parentOf(named).c_str(), directory)) return -1;
    const std::string base = nameOf(named);
    replacement.target = join(directory, base);

    struct stat earlier;
    bool existing = ::stat(replacement.target.c_str(), &earlier) == 0;
    if (!existing && errno != ENOENT) return -1;
    if (existing && !S_ISREG(earlier.st_mode)) {
        errno = S_ISDIR(earlier.st_mode) ? EISDIR : EEXIST;
        return -1;
    }
    // A file that may not be written is not replaced either. The directory's permissions alone
    // would allow the rename.
    if (existing && ::access(replacement.target.c_str(), W_OK) != 0) return -1;

    const std::string prefix = join(directory, "." + base.substr(0, maxBaseKept) + ".");
    removeLeftovers(directory, prefix);
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        replacement.temporary = prefix + uniqueSuffix();
        int fd = ::open(replacement.temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                        existing ? 0600 : 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            if (!orInPlace || !existing || !directoryRefuses(errno)) return -1;
            replacement.temporary.clear();
            replacement.inPlace = true;
            return openInPlace(replacement.target);
        }
        if (!holdAsOurs(replacement.temporary, replacement.lock)) {
            ::close(fd);
            continue;
        }
        if (existing && !takeOwnerAndMode(fd, earlier)) {
            int saved = errno;
            discard(fd, replacement);
            errno = saved;
            return -1;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

bool commit(int fd, const Replacement& replacement) {
    bool ok = ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (replacement.inPlace) return ok;
    // The lock is held until the rename. So no sweep takes the file for a leftover before it.
    ok = ok && ::rename(replacement.temporary.c_str(), replacement.target.c_str()) == 0;
    if (!ok) ::unlink(replacement.temporary.c_str());
    if (replacement.lock >= 0) ::close(replacement.lock);
    if (ok) syncDirectory(parentOf(replacement.target));
    return ok;
}

void discard(int fd, const Replacement& replacement) {
    ::close(fd);
    if (!replacement.inPlace) ::unlink(replacement.temporary.c_str());
    if (replacement.lock >= 0) ::close(replacement.lock);
}

} // namespace pc98::replacing
