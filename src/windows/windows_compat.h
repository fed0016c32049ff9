// The POSIX calls vilo's native code makes that mingw-w64's C library (msvcrt) leaves out or does
// otherwise. The Windows build gives this header to every source it compiles (-include). So the
// native code stays as it is.
// - open() flags Windows has no use for are 0; O_CLOEXEC keeps a descriptor from child processes.
//   open() itself is wrapped at the link: its files may be renamed and removed while open.
// - fcntl answers whether a descriptor is open; no descriptor is ever non-blocking.
// - flock locks the whole file with LockFileEx.
// - Windows has no symbolic links for vilo: lstat is stat, readlink fails with EINVAL.
// - File owners do not exist; fchmod changes nothing (only the read-only bit would).
// - fsync and fdatasync are _commit; mkdir takes no mode; gmtime_r is gmtime_s. realpath is
// _fullpath, and fails where the file does not exist.
// - rename replaces an existing target (MoveFileEx), as the atomic saves need.
// - sigaction catches SIGINT (Ctrl+C, Ctrl+Break) and SIGHUP (the console closed) through a
//   console control handler. SIGPIPE is never raised: a write to a closed pipe fails.
// - setenv is _putenv_s.
#pragma once

#ifndef _USE_MATH_DEFINES
#define _USE_MATH_DEFINES 1 // M_PI under strict C++
#endif

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#define O_CLOEXEC _O_NOINHERIT
#define O_NOCTTY 0
#define O_NOFOLLOW 0
#define O_NONBLOCK 0
#define O_DIRECTORY 0

#define F_GETFD 1
#define F_GETFL 3
#define F_SETFL 4

#define LOCK_SH 1
#define LOCK_EX 2
#define LOCK_NB 4
#define LOCK_UN 8

#define S_ISLNK(mode) 0
#define S_ISSOCK(mode) 0

#define SIGHUP 1
#define SIGPIPE 13

#ifndef EDQUOT
#define EDQUOT ENOSPC
#endif

#ifdef __cplusplus
extern "C" {
#endif

int fcntl(int fd, int command, ...);
int flock(int fd, int operation);
int vilo_windows_lstat(const char* path, struct stat* st);
#define lstat(path, st) vilo_windows_lstat(path, st)
ssize_t readlink(const char* path, char* buffer, size_t size);
int fchown(int fd, unsigned owner, unsigned group);
int fchmod(int fd, unsigned mode);
int fsync(int fd);
int fdatasync(int fd);
// Folders have no permission bits.
#define mkdir(path, mode) mkdir(path)
struct tm* gmtime_r(const time_t* time, struct tm* result);
char* realpath(const char* path, char* resolved);
int setenv(const char* name, const char* value, int overwrite);

int vilo_windows_rename(const char* from, const char* to);
#define rename(from, to) vilo_windows_rename(from, to)

// mingw names it only outside strict C++.
typedef _sigset_t sigset_t;
struct sigaction {
    void (*sa_handler)(int);
    sigset_t sa_mask;
    int sa_flags;
};
// The function has the struct's name, as in POSIX.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
int sigaction(int signal, const struct sigaction* action, struct sigaction* previous);
#pragma GCC diagnostic pop
int sigemptyset(sigset_t* set);
// SIGHUP and SIGPIPE are not msvcrt's: signal() takes them here and does nothing with them.
typedef void (*vilo_windows_handler)(int);
vilo_windows_handler vilo_windows_signal(int signal, vilo_windows_handler handler);
#define signal(number, handler) vilo_windows_signal(number, handler)

#ifdef __cplusplus
}
namespace std {
using ::vilo_windows_rename;
using ::vilo_windows_signal;
} // namespace std
#endif
