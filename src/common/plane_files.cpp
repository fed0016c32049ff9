// Pictures as plane files and a palette file:
// - writing all five as OutputFiles;
// - reading them back, with the palette words converted as the program converts them;
// - the picture's pixels as the monitor shows them.
#include "common/plane_files.h"

#include "common/hsv.h"
#include "common/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

const char* const planeExtensions[4] = {".B1", ".R1", ".G1", ".E1"};

// What a picture file that exists must be: an ordinary file. A FIFO would wait for a writer
// and a device might never end; a directory cannot be read.
bool ordinaryFile(const std::string& path, mode_t mode, std::string& error) {
    if (S_ISREG(mode)) return true;
    error = "cannot read " + path + ": " +
            (S_ISDIR(mode) ? std::strerror(EISDIR) : "not an ordinary file");
    return false;
}

// Reads up to `count` bytes of a file into `bytes`; the rest are left as they are. Sets `exists`.
// False with a message when the file exists but cannot be read. The file is opened without
// waiting, as a FIFO would wait for a writer. It is refused unless it is an ordinary file.
bool readUpTo(const std::string& path, uint8_t* bytes, int count, int& got, bool& exists,
              std::string& error) {
    got = 0;
    exists = false;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    if (!ordinaryFile(path, st.st_mode, error)) {
        close(fd);
        return false;
    }
    exists = true;
    while (got < count) {
        ssize_t n = read(fd, bytes + got, static_cast<size_t>(count - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0) break;
        got += static_cast<int>(n);
    }
    close(fd);
    return true;
}

} // namespace

std::string planeFileName(const std::string& base, int plane) {
    return base + planeExtensions[plane & 3];
}

std::string paletteFileName(const std::string& base) {
    return base + ".ALG";
}

void paletteFileFor(const uint8_t levels[16][3], uint8_t bytes[paletteFileBytes]) {
    int16_t entries[paletteFileEntryCount][3];
    for (int e = 0; e < paletteFileEntryCount; ++e)
        findHsvWords(levels[e][0], levels[e][1], levels[e][2], entries[e]);
    int16_t words[paletteFileWordCount];
    layOutPaletteFile(entries, words);
    for (int w = 0; w < paletteFileWordCount; ++w) {
        const uint16_t u = static_cast<uint16_t>(words[w]);
        bytes[2 * w] = static_cast<uint8_t>(u);
        bytes[2 * w + 1] = static_cast<uint8_t>(u >> 8);
    }
}

bool savePlaneFiles(const std::string& base, const uint8_t planes[4][planeFileBytes],
                    const uint8_t levels[16][3], std::string& error) {
    OutputFile files[5];
    for (int f = 0; f < 5; ++f)
        if (!files[f].open(f < 4 ? planeFileName(base, f) : paletteFileName(base), error))
            return false;
    return writePlaneFiles(files, planes, levels, error);
}

bool writePlaneFiles(OutputFile files[5], const uint8_t planes[4][planeFileBytes],
                     const uint8_t levels[16][3], std::string& error) {
    uint8_t palette[paletteFileBytes];
    paletteFileFor(levels, palette);
    // All five are written before any is put in place, so a failure leaves the earlier ones.
    for (int f = 0; f < 5; ++f) {
        if (f < 4)
            files[f].write(planes[f], planeFileBytes);
        else
            files[f].write(palette, paletteFileBytes);
    }
    bool ok = true;
    for (int f = 0; f < 5; ++f)
        if (ok) {
            ok = files[f].commit(error);
        } else {
            files[f].discard();
        }
    return ok;
}

bool checkPictureFiles(const std::string& base, std::string& error) {
    for (int f = 0; f < 5; ++f) {
        const std::string name = f < 4 ? planeFileName(base, f) : paletteFileName(base);
        struct stat st;
        if (stat(name.c_str(), &st) == 0 && !ordinaryFile(name, st.st_mode, error)) return false;
    }
    return true;
}

bool loadPlaneFiles(const std::string& base, PlanePicture& picture, PlaneFilesFound& found,
                    std::string& error) {
    found = PlaneFilesFound{};
    for (int p = 0; p < 4; ++p) {
        std::memset(picture.planes[p], 0, planeFileBytes);
        int got = 0;
        if (!readUpTo(planeFileName(base, p), picture.planes[p], planeFileBytes, got,
                      found.plane[p], error))
            return false;
    }

    uint8_t bytes[paletteFileBytes] = {};
    int got = 0;
    if (!readUpTo(paletteFileName(base), bytes, paletteFileBytes, got, found.palette, error))
        return false;
    if (!found.palette) return true;

    int16_t words[paletteFileWordCount];
    for (int w = 0; w < paletteFileWordCount; ++w)
        words[w] = static_cast<int16_t>(bytes[2 * w] | bytes[2 * w + 1] << 8);
    int16_t entries[paletteFileEntryCount][3];
    takeApartPaletteFile(words, entries);
    for (int e = 0; e < paletteFileEntryCount; ++e) {
        int8_t levels[3];
        for (int c = 0; c < 3; ++c) levels[c] = static_cast<int8_t>(picture.levels[e][c]);
        convertHsv(entries[e][hsvHue], entries[e][hsvSaturation], entries[e][hsvValue], levels);
        for (int c = 0; c < 3; ++c) picture.levels[e][c] = static_cast<uint8_t>(levels[c]);
    }
    return true;
}

void planePixels(const PlanePicture& picture, uint32_t* pixels) {
    uint32_t colours[16];
    for (int i = 0; i < 16; ++i) {
        const uint8_t* l = picture.levels[i];
        colours[i] = static_cast<uint32_t>((l[0] & 15) * 17) << 16 |
                     static_cast<uint32_t>((l[1] & 15) * 17) << 8 |
                     static_cast<uint32_t>((l[2] & 15) * 17);
    }
    for (int offset = 0; offset < planeFileBytes; ++offset) {
        for (int bit = 0; bit < 8; ++bit) {
            int index = 0;
            for (int p = 0; p < 4; ++p)
                index |= ((picture.planes[p][offset] >> (7 - bit)) & 1) << p;
            pixels[offset * 8 + bit] = colours[index];
        }
    }
}

} // namespace host
