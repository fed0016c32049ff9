// Host outputs written atomically:
// - regular files (links followed) by the machine's replacement beside the target;
// - character devices and FIFOs in place, opened without blocking;
// - block devices and sockets refused;
// - the first write error's reason, kept until the commit.
// Also the checks of an output's name and place that come before the run.
#include "common/output_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

OutputFile::~OutputFile() {
    discard();
}

// The stream's writes go to the descriptor. They keep the reason of the first failure, which a
// buffered stream would lose by the time it is flushed.
ssize_t OutputFile::writeCookie(void* cookie, const char* bytes, size_t count) {
    auto* file = static_cast<OutputFile*>(cookie);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(file->fd_, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (!file->firstError_) file->firstError_ = n < 0 ? errno : ENOSPC;
            return done > 0 ? static_cast<ssize_t>(done) : -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// Closing the stream leaves the descriptor to the commit or the discard.
int OutputFile::closeCookie(void*) {
    return 0;
}

std::string OutputFile::failure(int error) const {
    return "cannot write " + path_ + ": " + std::strerror(error);
}

namespace {

// Why an output may not go to what `st` describes, or null when it may. A block device holds a
// disk: a trace written in place would overwrite the start of it. A socket takes no open.
const char* refusedKind(const struct stat& st) {
    if (S_ISBLK(st.st_mode)) return "Is a block device";
    if (S_ISSOCK(st.st_mode)) return "Is a socket";
    return nullptr;
}

} // namespace

bool OutputFile::open(const std::string& path, std::string& error) {
    discard();
    path_ = path;
    struct stat st;
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && refusedKind(st)) {
        error = "cannot write " + path + ": " + refusedKind(st);
        return false;
    }
    inPlace_ = exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
    int fd = -1;
    if (inPlace_) {
        // A FIFO without a reader fails at once (ENXIO) instead of waiting for one.
        fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // What was opened is checked again: the name may have been replaced since the stat.
        if (fd >= 0 && ::fstat(fd, &st) == 0 && refusedKind(st)) {
            ::close(fd);
            error = "cannot write " + path + ": " + refusedKind(st);
            return false;
        }
    } else {
        fd = pc98::replacing::begin(path, replacement_);
    }
    if (fd < 0) {
        error = failure(errno);
        return false;
    }
    fd_ = fd;
    firstError_ = 0;
#ifdef _WIN32
    // Windows has no cookie streams: the stream writes to a copy of the descriptor, and a failed
    // write's reason is what the C library leaves in errno.
    const int copy = ::dup(fd);
    stream_ = copy < 0 ? nullptr : ::fdopen(copy, "wb");
    if (!stream_ && copy >= 0) ::close(copy);
#else
    const cookie_io_functions_t functions{nullptr, writeCookie, nullptr, closeCookie};
    stream_ = ::fopencookie(this, "wb", functions);
#endif
    if (!stream_) {
        const int saved = errno;
        if (inPlace_)
            ::close(fd);
        else
            pc98::replacing::discard(fd, replacement_);
        fd_ = -1;
        error = failure(saved);
        return false;
    }
    return true;
}

bool OutputFile::write(const void* bytes, size_t count) {
    return stream_ && std::fwrite(bytes, 1, count, stream_) == count;
}

bool OutputFile::commit(std::string& error) {
    if (!stream_) {
        error = failure(EBADF);
        return false;
    }
    const bool flushed = std::fflush(stream_) == 0 && !std::ferror(stream_);
    std::fclose(stream_);
    stream_ = nullptr;
    int reason = flushed ? 0 : (firstError_ ? firstError_ : EIO);
    const int fd = fd_;
    fd_ = -1;
    if (inPlace_) {
        if (::close(fd) != 0 && !reason) reason = errno;
    } else if (reason) {
        pc98::replacing::discard(fd, replacement_);
    } else {
        errno = 0;
        if (!pc98::replacing::commit(fd, replacement_)) reason = errno ? errno : EIO;
    }
    if (reason) error = failure(reason);
    return reason == 0;
}

void OutputFile::discard() {
    if (!stream_) return;
    std::fclose(stream_); // what is still buffered is written to the temporary file or the device
    stream_ = nullptr;
    if (inPlace_)
        ::close(fd_);
    else
        pc98::replacing::discard(fd_, replacement_);
    fd_ = -1;
}

bool checkOutputName(const std::string& path, const char* extension, std::string& problem) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        problem = "needs a file name, not a folder: " + path;
        return false;
    }
    if (!extension) return true;
    const size_t n = std::strlen(extension);
    if (name.size() <= n || strcasecmp(name.c_str() + name.size() - n, extension) != 0) {
        problem = std::string("needs a file name ending in ") + extension + ": " + path;
        return false;
    }
    return true;
}

bool checkOutputPlace(const std::string& path, std::string& error) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    struct stat st;
    std::string reason;
    if (::stat(folder.c_str(), &st) != 0)
        reason = std::strerror(errno);
    else if (!S_ISDIR(st.st_mode))
        reason = std::strerror(ENOTDIR);
    else if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        reason = std::strerror(EISDIR);
    else if (const char* kind = ::stat(path.c_str(), &st) == 0 ? refusedKind(st) : nullptr)
        reason = kind;
    if (!reason.empty()) error = "cannot write " + path + ": " + reason;
    return reason.empty();
}

bool writeFileAtomically(const std::string& path, const void* bytes, size_t count,
                         std::string& error) {
    OutputFile file;
    if (!file.open(path, error)) return false;
    file.write(bytes, count);
    return file.commit(error);
}

} // namespace host
