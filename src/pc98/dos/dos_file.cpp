// DOS file handles. This file owns:
//   the handle table: 0 to 4 the standard devices, 5 up files on host file descriptors;
//   opening and creating by DOS name, with DOS's error codes;
//   untranslated read, write, seek and close;
//   creation as an atomic replacement committed at close (or in place, where the directory takes
//   no new file);
//   the read-only attribute;
//   the free space of drives that the configuration limits.
#include "pc98/dos_file.h"

#include "common/dos_replace.h"
#include "pc98/dos_name.h"

#include <cerrno>
#include <cstdlib>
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
constexpr int invalidHandle = 6;
constexpr int invalidAccessCode = 12;
constexpr int writeFault = 29;

struct OpenFile {
    int fd = -1;
    std::string path;       // the host path the DOS name maps to
    int drive = 0;          // the drive the name is on
    bool replacing = false; // created: the data goes to `replacement.temporary` until the close
    replacing::Replacement replacement;
    bool writeFailed = false; // a write was refused or short
    int64_t charged = 0;      // bytes written that used up the drive's limited space
    int64_t freed = 0;        // bytes of the replaced file given back to it at the create
};
OpenFile table[maxHandles];

// The space left on a drive whose free space the configuration limits.
struct DriveSpace {
    bool limited = false;
    int64_t left = 0;
};
constexpr int driveCount = 26;
DriveSpace driveSpace[driveCount];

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

// Opens a host path with `flags` without waiting. A FIFO opened for writing with no reader fails
// at once instead of blocking until one comes. A terminal does not become the process's
// controlling one. Blocking is switched back on for the transfers, where the open left it off.
// F_SETFL is called only then, since some hosts refuse it for some files.
int openWithoutWaiting(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ((status & O_NONBLOCK) && ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0)) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

// Puts an open host file into `handle`.
int enter(int handle, int fd, const std::string& path, const char* dosName) {
    OpenFile& f = table[handle];
    f = OpenFile{};
    f.fd = fd;
    f.path = path;
    f.drive = names::driveOf(dosName);
    return handle;
}

// True for a regular file that DOS sees with the read-only attribute: one without any write
// permission bit. The bits decide, not whether the host would let this process write: root may
// write any file, and DOS would still refuse it.
bool readOnly(const struct stat& st) {
    return S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Whether DOS may open what `st` describes with `flags`: only a regular file, and a read-only one
// not for writing. A directory, device, FIFO or socket is "access denied", whether named directly
// or through a link. So no script or picture can wait for data or stream without end. And no
// scene is written over the start of a disk, into a pipe, or into /dev/null as if it were saved.
bool openable(const struct stat& st, int flags) {
    if (!S_ISREG(st.st_mode)) return false;
    return (flags & O_ACCMODE) == O_RDONLY || !readOnly(st);
}

// The host path of a DOS name, or false with DOS's error for a name that names no file:
//   a bad directory part or a name too long: "path not found";
//   a bad file part: "file not found" when opening, "path not found" when creating (function
//   3Ch has no "file not found").
// A file opened only for reading is looked for as names::toHostPathToRead does.
bool hostPathOf(const char* dosName, bool creating, bool reading, std::string& path, int& error) {
    names::HostName host = reading ? names::toHostPathToRead(dosName) : names::toHostPath(dosName);
    switch (host.fault) {
    case names::HostName::none: path = host.path; return true;
    case names::HostName::badFile: error = creating ? pathNotFound : fileNotFound; return false;
    case names::HostName::badPath: error = pathNotFound; return false;
    }
    return false;
}

// Opens the host file with `flags` in place into a free handle. What may not be read is refused
// before it is opened, so that not even the open touches a device or a FIFO's writer.
int openHost(const char* dosName, int flags, bool creating, int& error) {
    int handle = freeHandle();
    if (handle < 0) {
        error = tooManyOpenFiles;
        return -1;
    }
    std::string path;
    const bool reading = !creating && (flags & O_ACCMODE) == O_RDONLY;
    if (!hostPathOf(dosName, creating, reading, path, error)) return -1;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !openable(st, flags)) {
        error = accessDenied;
        return -1;
    }
    int fd = openWithoutWaiting(path, flags);
    if (fd < 0) {
        error = dosError(errno, path);
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !openable(st, flags)) { // replaced since the test above
        ::close(fd);
        error = accessDenied;
        return -1;
    }
    return enter(handle, fd, path, dosName);
}

// Ends a handle's use of its host file. A replacement is committed when every write on the handle
// succeeded and dropped otherwise; false when it was dropped. A dropped replacement gives its
// drive back the bytes written to it. The earlier file that stays takes its own bytes again. A
// file written in place keeps what was written, so its bytes stay used.
bool closeFile(int handle) {
    OpenFile& f = table[handle];
    bool ok = true;
    if (!f.replacing) {
        ::close(f.fd);
    } else if (f.writeFailed) {
        replacing::discard(f.fd, f.replacement);
        ok = false;
    } else {
        ok = replacing::commit(f.fd, f.replacement);
    }
    if (!ok && !f.replacement.inPlace && driveSpace[f.drive].limited)
        driveSpace[f.drive].left += f.charged - f.freed;
    f = OpenFile{};
    return ok;
}

// Files still open when the process ends are closed as at their close, so that no temporary file
// is left behind by an exit that bypasses DOS.
void closeAllAtExit() {
    closeAll();
}

} // namespace

void reset() {
    static bool exitHookSet = false;
    if (!exitHookSet) exitHookSet = std::atexit(closeAllAtExit) == 0;
    closeAll();
    for (DriveSpace& d : driveSpace) d = DriveSpace{};
}

void setFreeSpace(char letter, int64_t bytes) {
    int drive = letter >= 'a' && letter <= 'z' ? letter - 'a' : letter - 'A';
    if (drive >= 0 && drive < driveCount) driveSpace[drive] = {true, bytes < 0 ? 0 : bytes};
}

void closeAll() {
    for (int h = firstFileHandle; h < maxHandles; ++h)
        if (table[h].fd >= 0) closeFile(h);
}

bool anyOpen() {
    for (int h = firstFileHandle; h < maxHandles; ++h)
        if (table[h].fd >= 0) return true;
    return false;
}

int open(const char* dosName, int access, int& error) {
    static constexpr int flags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    if (access < 0 || access > 2) {
        error = invalidAccessCode;
        return -1;
    }
    return openHost(dosName, flags[access], false, error);
}

int create(const char* dosName, int& error) {
    std::string path;
    if (!hostPathOf(dosName, true, false, path, error)) return -1;
    struct stat st;
    const bool existing = ::stat(path.c_str(), &st) == 0;
    if (existing && !openable(st, O_RDWR)) {
        error = accessDenied;
        return -1;
    }
    int handle = freeHandle();
    if (handle < 0) {
        error = tooManyOpenFiles;
        return -1;
    }
    replacing::Replacement replacement;
    int fd = replacing::begin(path, replacement, true);
    if (fd < 0) {
        error = dosError(errno, path);
        return -1;
    }
    OpenFile& f = table[enter(handle, fd, path, dosName)];
    f.replacing = true;
    f.replacement = replacement;
    // DOS empties the file it creates over: the drive has the earlier file's bytes back at once.
    DriveSpace& space = driveSpace[f.drive];
    if (existing && space.limited) {
        f.freed = st.st_size;
        space.left += f.freed;
    }
    return handle;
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
    OpenFile& f = table[handle];
    DriveSpace& space = driveSpace[f.drive];
    const bool limited = space.limited;
    int fits = limited && space.left < count ? static_cast<int>(space.left) : count;
    int total = 0;
    while (total < fits) {
        ssize_t n = ::write(f.fd, buffer + total, static_cast<size_t>(fits - total));
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) {
            total += static_cast<int>(n);
            continue;
        }
        f.writeFailed = true;
        if (total == 0 && errno != ENOSPC && errno != EDQUOT && errno != EFBIG) return -1;
        break; // a full disk writes short
    }
    if (limited) {
        space.left -= total;
        f.charged += total;
    }
    if (total < count) f.writeFailed = true;
    return total;
}

bool close(int handle, int& error) {
    if (isDevice(handle)) return true;
    if (!isFile(handle)) {
        error = invalidHandle;
        return false;
    }
    if (closeFile(handle)) return true;
    error = writeFault;
    return false;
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
