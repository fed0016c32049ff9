// Writing a file whole. A temporary is created beside the target with the usual permissions.
// Every write and the flush to disk are checked, then comes a rename. Devices and pipes are
// written straight.
#include "whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tool {
namespace {

bool writeAll(int fd, const uint8_t* bytes, size_t count) {
    size_t written = 0;
    while (written < count) {
        const ssize_t n = write(fd, bytes + written, count - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

std::string failed(const std::string& path, int code) {
    return "cannot write " + path + ": " + std::strerror(code);
}

} // namespace

bool isDeviceOrPipe(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ||
                                            S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

bool writeWholeFile(const std::string& path, const uint8_t* bytes, size_t count,
                    std::string& error) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = "cannot write " + path + ": it is a directory";
        return false;
    }
    if (isDeviceOrPipe(path)) {
        // A FIFO without a reader fails at once (ENXIO) instead of waiting for one. The writes
        // then block as usual.
        const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            error = failed(path, errno);
            return false;
        }
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        const bool ok = writeAll(fd, bytes, count);
        const int code = errno;
        if (close(fd) != 0 && ok) {
            error = failed(path, errno);
            return false;
        }
        if (!ok) error = failed(path, code);
        return ok;
    }

    // A name of our own beside the target. O_EXCL never reuses someone else's file. The mode
    // 0666 is narrowed by the umask, as for any new file.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = failed(path, errno);
        return false;
    }
    bool ok = writeAll(fd, bytes, count) && fsync(fd) == 0;
    int code = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        error = failed(path, code);
    }
    return ok;
}

} // namespace tool
