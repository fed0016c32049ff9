// Replacing a host file atomically:
// - the temporary file beside the file that a path finally names (symbolic links followed);
// - its permissions;
// - its commit by rename, or its removal;
// - the hidden files that replacements killed before their rename left, removed by the next
//   replacement of the same name.
// A file being replaced keeps its earlier contents until the commit. It keeps them for good when
// the replacement is dropped. The directory may take no new file while the file may be written.
// There DOS's way is kept instead: the file itself is emptied and written.
#pragma once

#include <string>

namespace pc98::replacing {

struct Replacement {
    std::string temporary; // the new contents, until the commit
    std::string target;    // the file they replace: links resolved, its directory absolute
    bool inPlace = false;  // written in the target itself: its directory took no temporary file
    // A descriptor of the temporary file of its own, which holds its lock until the commit or the
    // discard; -1: none (in place, or a file system without locks).
    int lock = -1;
};

// Starts replacing the regular file at `path`, or creating it when nothing is there.
// A symbolic link stays a link: the file it names is replaced.
// The temporary file is created exclusively in the target's directory. It gets the target's
// permissions, or 0666 under the umask for a new file. It is locked until the commit or the
// discard. Hidden files of this name that earlier replacements left, unlocked, are removed first.
// Returns its descriptor, open for reading and writing, or -1 with errno set.
// `orInPlace` covers a directory that refuses the temporary file (no write permission, a
// read-only file system). An existing file there that may be written is opened itself and
// emptied, and `inPlace` is set.
int begin(const std::string& path, Replacement& replacement, bool orInPlace = false);
// Flushes the data to the disk, closes `fd` and renames the temporary file over the target.
// On any failure the temporary file is removed and false returned. The target is then as it was.
// In place: flushes and closes; false when either fails.
bool commit(int fd, const Replacement& replacement);
// Closes `fd` and removes the temporary file. The target stays as it was.
// In place: closes `fd`, and the target keeps what was written to it.
void discard(int fd, const Replacement& replacement);

} // namespace pc98::replacing
