// DOS file handles: the handle table (0 to 4 the standard devices, 5 up files on host file
// descriptors), opening and creating by DOS name with DOS's error codes, and untranslated read,
// write, seek and close.
#include "pc98/dos_file.h"

#include "pc98/dos_name.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc98::files {
namespace {

constexpr int firstFileHandle = 5;

// DOS error codes.
constexpr int fileNotFound = 2;
constexpr int pathNotFound = 3;
constexpr int tooManyOpenFiles = 4;
constexpr int accessDenied = 5;
constexpr int invalidAccessCode = 12;

struct OpenFile {
    int fd = -1;
    std::string path;
};
OpenFile table[maxHandles];

bool isFile(int handle) {
    return handle >= firstFileHandle && handle < maxHandles && table[handle].fd >= 0;
}

bool isDevice(int handle) {
    return handle >= 0 && handle < firstFileHandle;
}

int freeHandle() {
    for (int h = firstFileHandle; h < maxHandles; ++h)
        if (table[h].fd < 0) return h;
    return -1;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The directory part of a host path.
std::string parentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// DOS's error for a failed host open: a missing file is "file not found" when its directory
// exists and "path not found" when it does not.
int dosError(int hostErrno, const std::string& path) {
    switch (hostErrno) {
    case ENOENT: return isDirectory(parentOf(path)) ? fileNotFound : pathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return pathNotFound;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    default: return accessDenied;
    }
}

// Opens the host file with `flags` into a free handle.
int openHost(const char* dosName, int flags, int& error) {
    int handle = freeHandle();
    if (handle < 0) {
        error = tooManyOpenFiles;
        return -1;
    }
    std::string path = names::toHostPath(dosName);
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = dosError(errno, path);
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) { // DOS opens no directory as a file
        ::close(fd);
        error = accessDenied;
        return -1;
    }
    table[handle].fd = fd;
    table[handle].path = path;
    return handle;
}

void closeFile(int handle) {
    ::close(table[handle].fd);
    table[handle].fd = -1;
    table[handle].path.clear();
}

} // namespace

void reset() {
    closeAll();
}

void closeAll() {
    for (int h = firstFileHandle; h < maxHandles; ++h)
        if (table[h].fd >= 0) closeFile(h);
}

int open(const char* dosName, int access, int& error) {
    static constexpr int flags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    if (access < 0 || access > 2) {
        error = invalidAccessCode;
        return -1;
    }
    return openHost(dosName, flags[access], error);
}

int create(const char* dosName, int& error) {
    return openHost(dosName, O_RDWR | O_CREAT | O_TRUNC, error);
}

int read(int handle, uint8_t* buffer, int count) {
    if (isDevice(handle)) return 0; // no input waits on AUX or PRN
    if (!isFile(handle) || count < 0) return -1;
    int total = 0;
    while (total < count) {
        ssize_t n = ::read(table[handle].fd, buffer + total, static_cast<size_t>(count - total));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return total > 0 ? total : -1;
        if (n == 0) break;
        total += static_cast<int>(n);
    }
    return total;
}

int write(int handle, const uint8_t* buffer, int count) {
    if (isDevice(handle)) return count; // AUX and PRN take everything and go nowhere
    if (!isFile(handle) || count < 0) return -1;
    int total = 0;
    while (total < count) {
        ssize_t n = ::write(table[handle].fd, buffer + total, static_cast<size_t>(count - total));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return total > 0 ? total : -1; // a full disk writes short
        total += static_cast<int>(n);
    }
    return total;
}

bool close(int handle) {
    if (isDevice(handle)) return true;
    if (!isFile(handle)) return false;
    closeFile(handle);
    return true;
}

long seek(int handle, long offset, int whence) {
    static constexpr int origins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (!isFile(handle) || whence < 0 || whence > 2) return -1;
    off_t position = ::lseek(table[handle].fd, static_cast<off_t>(offset), origins[whence]);
    return position < 0 ? -1 : static_cast<long>(position);
}

std::string hostPath(int handle) {
    return isFile(handle) ? table[handle].path : std::string();
}

} // namespace pc98::files
