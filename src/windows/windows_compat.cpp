// The calls of windows_compat.h, and what every run on Windows needs before main: files and the
// standard streams in binary mode, the console in UTF-8.
#include "windows_compat.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <initializer_list>
#include <windows.h>

#undef rename
#undef signal

namespace {

// msvcrt opens files in text mode unless told: a PNG would take a CR before each LF byte.
// Before main, so that no stream has been written yet.
__attribute__((constructor)) void startInBinaryMode() {
    _fmode = _O_BINARY;
    for (int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
}

void (*interruptHandler)(int) = nullptr;
void (*hangUpHandler)(int) = nullptr;

// Runs on a thread of its own that Windows starts. Ctrl+C and Ctrl+Break are SIGINT. Closing
// the console is SIGHUP: Windows ends the process once this returns, so it waits for main to end
// the run instead.
BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        if (!interruptHandler) return FALSE;
        interruptHandler(SIGINT);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        if (!hangUpHandler) return FALSE;
        hangUpHandler(SIGHUP);
        Sleep(INFINITE);
        return TRUE;
    default: return FALSE;
    }
}

void setConsoleHandler(void (*&slot)(int), void (*handler)(int)) {
    slot = handler == SIG_DFL || handler == SIG_IGN ? nullptr : handler;
    static bool installed = false;
    if (!installed) installed = SetConsoleCtrlHandler(onConsoleEvent, TRUE) != 0;
}

} // namespace

extern "C" {

char* __real_getcwd(char* buffer, int size);

// Every getcwd() of the build comes here (the link wraps it). The host's path code separates
// folders by '/' alone: the folder comes back with '/' for '\\'.
char* __wrap_getcwd(char* buffer, int size) {
    char* folder = __real_getcwd(buffer, size);
    if (folder)
        for (char* c = folder; *c; ++c)
            if (*c == '\\') *c = '/';
    return folder;
}

// Every open() of the build comes here (the link wraps it). msvcrt's own opens a file without
// FILE_SHARE_DELETE: then a file held open, as a replacement's lock holds its temporary file,
// could be neither renamed nor removed. /dev/null is NUL.
int __wrap_open(const char* path, int flags, ...) {
    unsigned mode = 0666;
    if (flags & O_CREAT) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, unsigned);
        va_end(arguments);
    }
    if (std::strcmp(path, "/dev/null") == 0) path = "NUL";
    const int access = flags & (O_RDONLY | O_WRONLY | O_RDWR);
    const DWORD wanted = access == O_RDWR     ? GENERIC_READ | GENERIC_WRITE
                         : access == O_WRONLY ? GENERIC_WRITE
                                              : GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    if ((flags & O_CREAT) && (flags & O_EXCL))
        disposition = CREATE_NEW;
    else if ((flags & O_CREAT) && (flags & O_TRUNC))
        disposition = CREATE_ALWAYS;
    else if (flags & O_CREAT)
        disposition = OPEN_ALWAYS;
    else if (flags & O_TRUNC)
        disposition = TRUNCATE_EXISTING;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, (flags & O_NOINHERIT) ? FALSE : TRUE};
    const DWORD attributes = (mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
    HANDLE handle =
        CreateFileA(path, wanted, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                    disposition, attributes | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME: errno = ENOENT; break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: errno = EEXIST; break;
        case ERROR_DISK_FULL: errno = ENOSPC; break;
        default: errno = EACCES;
        }
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                   (flags & (O_APPEND | O_RDONLY | O_WRONLY | O_RDWR)) | O_BINARY);
    if (fd < 0) CloseHandle(handle);
    return fd;
}

int fcntl(int fd, int command, ...) {
    if (_get_osfhandle(fd) == -1) {
        errno = EBADF;
        return -1;
    }
    switch (command) {
    case F_GETFD:
    case F_GETFL:
    case F_SETFL: return 0;
    default: errno = EINVAL; return -1;
    }
}

int flock(int fd, int operation) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    OVERLAPPED whole{};
    if (operation & LOCK_UN) return UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &whole) ? 0 : -1;
    DWORD flags = (operation & LOCK_EX) ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    if (operation & LOCK_NB) flags |= LOCKFILE_FAIL_IMMEDIATELY;
    if (LockFileEx(handle, flags, 0, MAXDWORD, MAXDWORD, &whole)) return 0;
    errno = GetLastError() == ERROR_LOCK_VIOLATION ? EWOULDBLOCK : EIO;
    return -1;
}

int vilo_windows_lstat(const char* path, struct stat* st) {
    return stat(path, st);
}

ssize_t readlink(const char*, char*, size_t) {
    errno = EINVAL;
    return -1;
}

int fchown(int, unsigned, unsigned) {
    return 0;
}

int fchmod(int, unsigned) {
    return 0;
}

int fsync(int fd) {
    return _commit(fd);
}

int fdatasync(int fd) {
    return _commit(fd);
}

struct tm* gmtime_r(const time_t* time, struct tm* result) {
    return gmtime_s(result, time) == 0 ? result : nullptr;
}

char* realpath(const char* path, char* resolved) {
    struct stat st;
    if (stat(path, &st) != 0) return nullptr;
    if (!_fullpath(resolved, path, PATH_MAX)) return nullptr;
    for (char* c = resolved; *c; ++c)
        if (*c == '\\') *c = '/';
    return resolved;
}

int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && getenv(name)) return 0;
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

int vilo_windows_rename(const char* from, const char* to) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_ACCESS_DENIED: errno = EACCES; break;
    case ERROR_NOT_SAME_DEVICE: errno = EXDEV; break;
    default: errno = EIO;
    }
    return -1;
}

int sigaction(int number, const struct sigaction* action, struct sigaction* previous) {
    void (**slot)(int) = number == SIGINT   ? &interruptHandler
                         : number == SIGHUP ? &hangUpHandler
                                            : nullptr;
    if (previous) *previous = {};
    if (!action) return 0;
    if (slot) {
        if (previous) previous->sa_handler = *slot ? *slot : SIG_DFL;
        setConsoleHandler(*slot, action->sa_handler);
        return 0;
    }
    return signal(number, action->sa_handler) == SIG_ERR ? -1 : 0;
}

int sigemptyset(sigset_t* set) {
    *set = 0;
    return 0;
}

vilo_windows_handler vilo_windows_signal(int number, vilo_windows_handler handler) {
    if (number == SIGPIPE || number == SIGHUP) return SIG_DFL;
    return signal(number, handler);
}

} // extern "C"
