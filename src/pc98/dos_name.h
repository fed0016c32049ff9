// DOS names to host paths: Shift-JIS to UTF-8, backslash separators (not a trail byte), drive
// letters mapped to directories, and a case-insensitive lookup of components that do not exist
// as written. Host absolute paths keep working.
#pragma once

#include <string>
#include <vector>

namespace pc98::names {

// Directory of each drive letter; unset drives map to the current directory.
void setDrive(char letter, const std::string& directory);
void clearDrives();

// The host path for a DOS name. For an existing file the path found (case-insensitively where the
// exact name does not exist); for a file to create, the existing directories found the same way
// and the last component as written (or as an existing file of that name in another case).
std::string toHostPath(const char* dosName);

// The drive a DOS name is on, 0 for A: to 25 for Z:. A name without a drive letter (a relative
// name, one from the root, a host absolute path) is on the current drive, A:.
int driveOf(const char* dosName);

} // namespace pc98::names
