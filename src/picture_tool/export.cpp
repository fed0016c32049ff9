// Exporting a picture. The plane files go through the palette file's levels, or the program's
// default palette. libvips encodes them into a PNG in memory. The PNG is then written whole.
#include "picture_tool.h"
#include "vips_support.h"
#include "whole_file.h"

#include "common/plane_files.h"

#include <cstring>
#include <memory>
#include <vector>

namespace tool {
namespace {

// The palette the program starts with, red, green and blue of indices 0 to 15.
constexpr uint8_t defaultLevels[16][3] = {
    {0, 0, 0},   {0, 0, 12},  {12, 0, 0},   {12, 0, 12},  {0, 12, 0}, {0, 12, 12},
    {12, 12, 0}, {7, 7, 7},   {12, 12, 12}, {0, 0, 15},   {15, 0, 0}, {15, 0, 15},
    {0, 15, 0},  {0, 15, 15}, {15, 15, 0},  {15, 15, 15},
};

// The 640 x 400 pixels (0x00RRGGBB) as the bytes of an RGB PNG.
bool encodePng(const std::vector<uint32_t>& pixels, std::vector<uint8_t>& png, std::string& error) {
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
    }
    VipsImage* image =
        vips_image_new_from_memory(rgb.data(), rgb.size(), 640, 400, 3, VIPS_FORMAT_UCHAR);
    void* buffer = nullptr;
    size_t length = 0;
    const bool ok = image && vips_pngsave_buffer(image, &buffer, &length, nullptr) == 0;
    if (image) g_object_unref(image);
    if (!ok) {
        error = "cannot encode the PNG: " + vipsMessage();
        return false;
    }
    png.assign(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + length);
    g_free(buffer);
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
    std::vector<uint8_t> png;
    if (!encodePng(pixels, png, error)) return false;
    return writeWholeFile(out, png.data(), png.size(), error);
}

} // namespace tool
