// DOS names to host paths. Shift-JIS becomes UTF-8. Backslashes separate, unless one is a trail
// byte. Drive letters map to directories. `..` stops at a drive's root. Some names are no DOS
// names. A component that does not exist as written is looked up ignoring case and the other
// Unicode spellings of Shift-JIS characters. Host absolute paths keep working.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pc98::names {

// The longest name the DOS layer takes, without its NUL: room for host paths. A longer one names
// no file; it is never cut to a shorter name that could name another.
constexpr size_t maxNameLength = 255;

// Directory of each drive letter; unset drives map to the current directory. A name without a
// drive (a relative name, one from the root) is on the current drive, A:, and a relative one starts
// at the root of its directory.
void setDrive(char letter, const std::string& directory);
// A drive's lower folder, which is only read: a name to read that the drive lacks is looked for
// there (toHostPathToRead). Empty: none.
void setLowerFolder(char letter, const std::string& folder);
void clearDrives();
// While a text file is read with findBesideTextFiles on, its host folder: a name to read is then
// looked for there first (below). Empty: no such folder.
void setBesideFolder(const std::string& folder);

// What a DOS name comes to on the host.
struct HostName {
    enum Fault {
        none,
        // The file part has no base name before its extension (".B1"), or it has a character
        // DOS never takes in a name (`< > | " * ?`, a `:` after the drive's). A host absolute
        // path is the host's: only the missing base name counts there, and only in its file part.
        badFile,
        badPath, // a directory part is so, or the name is longer than maxNameLength
    };
    Fault fault = none;
    std::string path; // the host path when there is no fault
};

// The host path for a DOS name. For an existing file, the path found. For a file to create, the
// existing directories found the same way and the last component as written (or as an existing
// file of that name). A component is looked for in this order:
//   as written in Shift-JIS (through the CP932 table);
//   as its raw bytes;
//   ignoring ASCII case;
//   under the other Unicode spellings of its characters;
//   under those, ignoring case.
// Some names read as the host's UTF-8 with a character Shift-JIS cannot encode: they were given
// unconverted on the command line. Such a name is looked for as its raw bytes first. Its
// directories are the existing ones found so. A name to create takes the table's spelling where
// none exists. `.` and `..` are taken by name. `..` at the root of the drive stays there; for a
// name without a drive, that is the current drive A:. In a host absolute path they are the host's.
HostName toHostPath(const char* dosName);
// The host path of a name to read. A relative name without a drive may name nothing on a mapped
// drive A:. It is then looked for in the host's current directory too, as DOS's APPEND finds
// data files in another directory. (The names given on the host's command line are relative to
// it.) A folder may be set by setBesideFolder. A name that is no host absolute path is then looked
// for in that folder first, without its drive letter and its leading backslashes. So `A:HEAD`,
// `HEAD`, `PICS\HEAD` and `\HEAD` are looked for beside the file. It is found there when it exists.
// A name that its drive lacks is then looked for in the drive's lower folder, as the drive's root,
// before the host's current directory.
HostName toHostPathToRead(const char* dosName);

// The drive a DOS name is on, 0 for A: to 25 for Z:. A name without a drive letter (a relative
// name, one from the root, a host absolute path) is on the current drive, A:.
int driveOf(const char* dosName);

} // namespace pc98::names
