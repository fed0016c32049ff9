// The walk over a PNG's chunks, until IEND or the end of the file. Each length and type is read
// where the chunk starts. The next chunk is found past its data and CRC.
#include "png_chunks.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tool {

bool pngChunksFit(const std::string& path, std::string& error) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true; // the loader reports what is wrong with opening it
    struct stat st;
    uint8_t head[8];
    bool ok = true;
    if (fstat(fd, &st) == 0 && pread(fd, head, 8, 0) == 8 && std::memcmp(head, signature, 8) == 0) {
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        // Each chunk takes at least 12 bytes, so the walk ends within size / 12 steps.
        for (uint64_t at = 8; at + 8 <= size;) {
            if (pread(fd, head, 8, static_cast<off_t>(at)) != 8) break;
            const uint64_t length =
                static_cast<uint64_t>(head[0]) << 24 | head[1] << 16 | head[2] << 8 | head[3];
            if (length > size - at - 8 || size - at - 8 - length < 4) {
                error = "a damaged PNG: " + path + " has a chunk of " + std::to_string(length) +
                        " bytes at byte " + std::to_string(at) + ", past its end";
                ok = false;
                break;
            }
            if (std::memcmp(head + 4, "IEND", 4) == 0) break;
            at += 12 + length;
        }
    }
    close(fd);
    return ok;
}

} // namespace tool
