// Writing a file whole or not at all. It goes to a new name beside it, is checked to the last
// byte, then renamed into place. A device or pipe (/dev/stdout, /dev/full) is written straight.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tool {

// True when `path` names an existing device or pipe, which is written straight, not replaced.
bool isDeviceOrPipe(const std::string& path);

// Writes `count` bytes to `path`. A new file gets the permissions the umask gives a new file
// (0644 under umask 022). On failure, `error` holds a message naming `path`. Nothing is left
// behind then: an earlier file at `path` stays as it was.
bool writeWholeFile(const std::string& path, const uint8_t* bytes, size_t count,
                    std::string& error);

} // namespace tool
