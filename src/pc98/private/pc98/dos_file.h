// DOS file handles: create, open, read, write, close and seek on host files found by their DOS
// names. Handles 0 to 4 are the standard devices; 1 and 2 write to the console.
#pragma once

#include <cstdint>
#include <string>

namespace pc98::files {

constexpr int maxHandles = 20;

// Closes every file (as `closeAll`) and lifts every limit on free space.
void reset();
// Closes every file handle (5 and up) as `close` would, committing or dropping what was created.
void closeAll();
// Drive `letter` has only `bytes` free from now on. Every byte written to a file on it uses them
// up. A write that does not fit writes what fits and returns the short count, as on a full disk.
// Creating over a file gives its bytes back, as DOS empties it. A created file that is dropped
// gives back what was written to it, and the earlier file that then stays takes its bytes again.
void setFreeSpace(char letter, int64_t bytes);
// access: 0 read, 1 write, 2 read and write; untranslated. Returns the handle (5 to 19), or -1
// with the DOS error code in `error`:
//   2 file not found; 3 path not found; 4 too many open files;
//   5 access denied: a directory, a device, FIFO or socket (named or through a link), no
//     permission, or a read-only file for writing (no write permission bit, whoever runs);
//   12 an access code other than 0 to 2.
// Only regular files are opened, so a read never waits or goes on without end, and no write goes
// to a disk's device. Opening never waits.
int open(const char* dosName, int access, int& error);
// Creates a file, or replaces a regular one, open for reading and writing. The data goes to a new
// file beside the file the name finally names (symbolic links followed). The new file has that
// file's permissions, or 0666 under the umask. The close puts it in the file's place in one step.
// Until then the name still reads as before. A directory, device, FIFO or socket is not created
// over, and neither is a read-only file ("access denied").
// A directory may take no new file while the file may be written. Then the file itself is emptied
// and written, as DOS does: what was written stays, and a failed write fails the close.
int create(const char* dosName, int& error);
// Returns the count read (0 at end of file), or -1 on error. The devices 0 to 4 read nothing
// here (the console's input is DOS's own) and take every byte written.
int read(int handle, uint8_t* buffer, int count);
// Returns the count written, short when the drive is full, or -1 on error.
int write(int handle, const uint8_t* buffer, int count);
// False with the DOS error code in `error`:
//   6 for a handle that is not open;
//   29 (write fault) when a file being created is dropped. That is when a write on it failed or
//   was short, or when it could not be flushed or put in place. The earlier file is then
//   untouched, unless the file was written in place.
// The handle is closed either way.
bool close(int handle, int& error);
// Whether any file handle (5 and up) is open.
bool anyOpen();
// whence 0 start, 1 current, 2 end; the new position or -1.
long seek(int handle, long offset, int whence);
// The host path that an open handle refers to (for the trace), or empty.
std::string hostPath(int handle);

} // namespace pc98::files
