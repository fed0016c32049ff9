// Exporting a picture: the plane files through the palette file's levels (or the program's
// default palette) into a PNG, written under a temporary name and then renamed into place.
#include "picture_tool.h"

#include "host/image.h"
#include "host/plane_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace tool {
namespace {

// The palette the program starts with, red, green and blue of indices 0 to 15.
constexpr uint8_t defaultLevels[16][3] = {
    {0, 0, 0},   {0, 0, 12},  {12, 0, 0},   {12, 0, 12},  {0, 12, 0}, {0, 12, 12},
    {12, 12, 0}, {7, 7, 7},   {12, 12, 12}, {0, 0, 15},   {15, 0, 0}, {15, 0, 15},
    {0, 15, 0},  {0, 15, 15}, {15, 15, 0},  {15, 15, 15},
};

bool savePngInPlace(const std::string& out, const uint32_t* pixels, std::string& error) {
    std::string temp = out + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot write " + out + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    if (!host::savePng(temp, pixels, 640, 400, error)) {
        unlink(temp.c_str());
        // The message names the temporary; name the file asked for instead.
        if (size_t at = error.find(temp); at != std::string::npos)
            error.replace(at, temp.size(), out);
        return false;
    }
    if (std::rename(temp.c_str(), out.c_str()) != 0) {
        error = "cannot write " + out + ": " + std::strerror(errno);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

bool exportPicture(const std::string& base, const std::string& out, std::string& error) {
    auto picture = std::make_unique<host::PlanePicture>();
    std::memcpy(picture->levels, defaultLevels, sizeof defaultLevels);
    host::PlaneFilesFound found;
    if (!host::loadPlaneFiles(base, *picture, found, error)) return false;
    if (!found.palette && !found.plane[0] && !found.plane[1] && !found.plane[2] &&
        !found.plane[3]) {
        error = "no picture " + base + ": none of " + base + ".B1, .R1, .G1, .E1, .ALG exists";
        return false;
    }
    std::vector<uint32_t> pixels(640 * 400);
    host::planePixels(*picture, pixels.data());
    return savePngInPlace(out, pixels.data(), error);
}

} // namespace tool
