// A file the host writes: screenshots, plane files, the GIF, the trace, the console log, the saved
// tape. It is written beside its target and renamed into place only when complete. So a failed or
// interrupted write never leaves a truncated file under the target's name.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <sys/types.h>

#include "common/dos_replace.h"

namespace host {

class OutputFile {
  public:
    OutputFile() = default;
    // An output neither committed nor discarded is discarded.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Starts the output to `path`.
    // - A regular file, a new name or a symbolic link to either is written to a temporary file
    //   beside the file finally named. It keeps that file's permissions.
    // - A character device or a FIFO is opened in place, without waiting for a reader. So
    //   `--trace /dev/stdout` and a pipe keep working.
    // - A block device or a socket is refused, as a folder is.
    // False with "cannot write PATH: reason".
    bool open(const std::string& path, std::string& error);
    // Buffered writes; errors are found by commit.
    std::FILE* stream() const { return stream_; }
    bool write(const void* bytes, size_t count);
    // Flushes everything to the disk and puts it in place: the temporary file is renamed over the
    // target, or the device closed. False with "cannot write PATH: reason". Then the earlier file
    // (if any) is left as it was, and no temporary file remains.
    bool commit(std::string& error);
    // Drops what was written; the target stays as it was.
    void discard();
    const std::string& path() const { return path_; }

  private:
    std::string failure(int error) const;
    static ssize_t writeCookie(void* cookie, const char* bytes, size_t count);
    static int closeCookie(void* cookie);

    std::string path_;
    int fd_ = -1;
    int firstError_ = 0; // errno of the first write that failed
    std::FILE* stream_ = nullptr;
    bool inPlace_ = false;
    pc98::replacing::Replacement replacement_;
};

// The check of an output's name that each output passes before the run. The output may be named
// by an option or by a tape's `shot`. The name must be:
// - the name of a file, not of a folder. It neither ends in '/' nor has `.` or `..` as its last
//   part; those files would be hidden names inside the folder.
// - with an `extension` (".png"), ending in it in any case, with something before it.
// False with the problem, for the option's or step's name to go before:
// "needs a file name ending in .png: PATH" or "needs a file name, not a folder: PATH".
bool checkOutputName(const std::string& path, const char* extension, std::string& problem);
// Whether an output could be created at `path` now: its folder exists, and it is no folder, block
// device or socket itself.
// That is what open would find at the start of a run. False with "cannot write PATH: reason".
bool checkOutputPlace(const std::string& path, std::string& error);

// The whole of a file at once, through an OutputFile.
bool writeFileAtomically(const std::string& path, const void* bytes, size_t count,
                         std::string& error);

} // namespace host
