// DOS file handles: create, open, read, write, close and seek on host files found by their DOS
// names. Handles 0 to 4 are the standard devices; 1 and 2 write to the console.
#pragma once

#include <cstdint>
#include <string>

namespace pc98::files {

constexpr int maxHandles = 20;

void reset(); // closes every file
// Closes every file handle (5 and up).
void closeAll();
// access: 0 read, 1 write, 2 read and write; untranslated. Returns the handle (5 to 19), or -1
// with the DOS error code in `error` (2 file not found, 3 path not found, 4 too many open files,
// 5 access denied: a directory or no permission, 12 an access code other than 0 to 2).
int open(const char* dosName, int access, int& error);
// Creates or truncates (mode 0666 under the umask), open for reading and writing.
int create(const char* dosName, int& error);
// Returns the count read (0 at end of file), or -1 on error. The devices 0 to 4 read nothing
// here (the console's input is DOS's own) and take every byte written.
int read(int handle, uint8_t* buffer, int count);
int write(int handle, const uint8_t* buffer, int count);
bool close(int handle);
// whence 0 start, 1 current, 2 end; the new position or -1.
long seek(int handle, long offset, int whence);
// The host path that an open handle refers to (for the trace), or empty.
std::string hostPath(int handle);

} // namespace pc98::files
