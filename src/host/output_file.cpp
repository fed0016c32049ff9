// Host outputs written atomically: the machine's replacement beside the target for regular files
// (links followed), in place for devices and FIFOs (opened without blocking), and write errors
// gathered until the commit.
#include "host/output_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

OutputFile::~OutputFile() {
    discard();
}

std::string OutputFile::failure(int error) const {
    return "cannot write " + path_ + ": " + std::strerror(error);
}

bool OutputFile::open(const std::string& path, std::string& error) {
    discard();
    path_ = path;
    struct stat st;
    inPlace_ = ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
    int fd = -1;
    if (inPlace_) {
        // A FIFO without a reader fails at once (ENXIO) instead of waiting for one.
        fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    } else {
        fd = pc98::replacing::begin(path, replacement_);
    }
    if (fd < 0) {
        error = failure(errno);
        return false;
    }
    stream_ = ::fdopen(fd, "wb");
    if (!stream_) {
        const int saved = errno;
        if (inPlace_)
            ::close(fd);
        else
            pc98::replacing::discard(fd, replacement_);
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
    std::FILE* stream = stream_;
    stream_ = nullptr;
    errno = 0;
    bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
    int saved = ok ? 0 : (errno ? errno : EIO);
    if (inPlace_) {
        if (std::fclose(stream) != 0 && ok) {
            ok = false;
            saved = errno;
        }
    } else if (!ok) {
        ::unlink(replacement_.temporary.c_str());
        std::fclose(stream);
    } else {
        // The replacement's commit closes its own descriptor; the stream's is closed apart.
        const int fd = ::dup(::fileno(stream));
        std::fclose(stream);
        errno = 0;
        if (fd < 0 || !pc98::replacing::commit(fd, replacement_)) {
            ok = false;
            saved = errno ? errno : EIO;
            if (fd < 0) ::unlink(replacement_.temporary.c_str());
        }
    }
    if (!ok) error = failure(saved);
    return ok;
}

void OutputFile::discard() {
    if (!stream_) return;
    // A temporary file is removed; what is still buffered goes nowhere that matters.
    if (!inPlace_) ::unlink(replacement_.temporary.c_str());
    std::fclose(stream_);
    stream_ = nullptr;
}

bool writeFileAtomically(const std::string& path, const void* bytes, size_t count,
                         std::string& error) {
    OutputFile file;
    if (!file.open(path, error)) return false;
    file.write(bytes, count);
    return file.commit(error);
}

} // namespace host
