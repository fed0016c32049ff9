// For the tests of vilo-picture: running the built tool (bounded by `timeout`) with its status and
// standard error, images of our own pixels written with libvips (any format, with an EXIF
// orientation, converted to CMYK), and an exported picture read back.
#pragma once

#include "common/plane_files.h"

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace test {

inline std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void putFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

struct ToolRun {
    int status = -1;
    std::string stderrText;
};

// Runs `prefix vilo-picture arguments` through the shell (arguments already quoted), killed after
// `seconds`; `prefix` may set the umask or limits (`umask 022;`).
inline ToolRun runPictureTool(const std::string& arguments, const std::string& errFile,
                              const std::string& prefix = "", int seconds = 60) {
    const std::string command = prefix + " exec timeout " + std::to_string(seconds) + " '" +
                                VILO_PICTURE_TOOL + "' " + arguments + " 2>'" + errFile +
                                "' >/dev/null";
    ToolRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const std::vector<uint8_t> text = fileBytes(errFile);
    run.stderrText.assign(text.begin(), text.end());
    return run;
}

inline void startVipsOnce() {
    static const bool started = [] { return VIPS_INIT("vilo_tests") == 0; }();
    ASSERT_TRUE(started) << vips_error_buffer();
}

// An image of our own: `bands` bytes a pixel (3 RGB, 4 RGBA), row by row.
struct Pixels {
    int width = 0, height = 0, bands = 3;
    std::vector<uint8_t> bytes;
};

inline Pixels solidPixels(int width, int height, std::vector<uint8_t> colour) {
    Pixels p{width, height, static_cast<int>(colour.size()), {}};
    for (int i = 0; i < width * height; ++i)
        p.bytes.insert(p.bytes.end(), colour.begin(), colour.end());
    return p;
}

// The colour of pixel (x, y) set.
inline void paint(Pixels& p, int x, int y, const std::vector<uint8_t>& colour) {
    std::copy(colour.begin(), colour.end(),
              p.bytes.begin() + (static_cast<size_t>(y) * p.width + x) * p.bands);
}

enum class Saved { AsIs, Cmyk };

// Writes the pixels to `path` in the format its suffix names; with `orientation` (1 to 8) set as
// its EXIF orientation, and converted to CMYK with libvips' CMYK profile when asked.
inline void saveImage(const std::string& path, const Pixels& p, int orientation = 0,
                      Saved as = Saved::AsIs) {
    startVipsOnce();
    VipsImage* image = vips_image_new_from_memory_copy(p.bytes.data(), p.bytes.size(), p.width,
                                                       p.height, p.bands, VIPS_FORMAT_UCHAR);
    ASSERT_NE(image, nullptr) << vips_error_buffer();
    image->Type = VIPS_INTERPRETATION_sRGB;
    if (as == Saved::Cmyk) {
        VipsImage* cmyk = nullptr;
        ASSERT_EQ(vips_icc_export(image, &cmyk, "output_profile", "cmyk", nullptr), 0)
            << vips_error_buffer();
        g_object_unref(image);
        image = cmyk;
        ASSERT_EQ(vips_image_get_interpretation(image), VIPS_INTERPRETATION_CMYK);
    }
    if (orientation) vips_image_set_int(image, VIPS_META_ORIENTATION, orientation);
    const int result = vips_image_write_to_file(image, path.c_str(), nullptr);
    g_object_unref(image);
    ASSERT_EQ(result, 0) << vips_error_buffer();
}

// The picture BASE as the exported PNG shows it: 640 x 400 pixels as 0x00RRGGBB, read through
// the plane files and their palette.
inline std::vector<uint32_t> picturePixels(const std::string& base) {
    auto picture = std::make_unique<host::PlanePicture>();
    host::PlaneFilesFound found;
    std::string error;
    std::vector<uint32_t> pixels(640 * 400);
    EXPECT_TRUE(host::loadPlaneFiles(base, *picture, found, error)) << error;
    EXPECT_TRUE(found.palette && found.plane[0]) << base;
    host::planePixels(*picture, pixels.data());
    return pixels;
}

} // namespace test
