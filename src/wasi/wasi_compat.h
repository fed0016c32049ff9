// The POSIX calls vilo's native code makes that wasi-libc leaves out on wasm32-wasi.
// The web build gives this header to every source it compiles (-include).
// So the native code stays as it is.
// - realpath: wasi-libc has none.
// - File owners and modes: WASI has neither. A runner that has them (run_wasi.mjs, under node)
//   gives the imports of `vilo_files`: fchmod then sets the host file's permission bits, so a
//   file that replaces another takes the earlier one's, as natively. Elsewhere (the page) fchmod
//   succeeds and changes nothing. Owners are never changed.
// - stat and lstat: WASI's report no permission bits, so every file would look read-only.
//   These report the host file's bits where the runner gives them (so a read-only file is
//   read-only, as natively), else the bits that access() finds.
// - sigaction: nothing sends a WASI program a signal. Catching one installs nothing.
// - flock: wasi-libc declares it and has none. One program alone uses its files, so every lock
//   is taken at once.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#ifdef __cplusplus
extern "C" {
#endif

// The absolute name of `path` with "." and ".." gone and symbolic links followed, into
// `resolved` (PATH_MAX bytes). Nullptr with errno when a part of it does not exist.
char* realpath(const char* __restrict path, char* __restrict resolved);
int fchown(int fd, uid_t owner, gid_t group);
int fchmod(int fd, mode_t mode);

int vilo_wasi_stat(const char* __restrict path, struct stat* __restrict st);
int vilo_wasi_lstat(const char* __restrict path, struct stat* __restrict st);
#define stat(path, st) vilo_wasi_stat(path, st)
#define lstat(path, st) vilo_wasi_lstat(path, st)

struct sigaction {
    void (*sa_handler)(int);
    sigset_t sa_mask;
    int sa_flags;
};
int sigaction(int signal, const struct sigaction* __restrict action,
              struct sigaction* __restrict previous);
int sigemptyset(sigset_t* set);
int flock(int fd, int operation);

#ifdef __cplusplus
}
#endif
