// The importer as a WebAssembly module for the page: RGBA pixels that the browser decoded, put in
// room the module gives, framed, quantised and dithered by the same core as vilo-picture import,
// and the picture's files (B1, R1, G1, E1, then ALG) as one block of bytes. Plain C exports, no
// file system: the page hands the files on itself.
#include "import_core.h"
#include "picture_tool.h"

#include "common/plane_files.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t filesBytes = 4 * host::planeFileBytes + host::paletteFileBytes;

host::PlanePicture picture;
uint8_t files[filesBytes];
std::string message;
// The pixels of the next import, and their size.
uint8_t* pixels = nullptr;
int pixelsWidth = 0, pixelsHeight = 0;

bool gravityOf(int code, tool::Gravity& gravity) {
    static const tool::Gravity gravities[] = {tool::Gravity::Center, tool::Gravity::Top,
                                              tool::Gravity::Bottom, tool::Gravity::Left,
                                              tool::Gravity::Right};
    if (code < 0 || code > 4) return false;
    gravity = gravities[code];
    return true;
}

int fail(const std::string& text) {
    message = text;
    return 1;
}

} // namespace

extern "C" {

// Room for `width` x `height` straight-alpha RGBA pixels (sRGB, top row first) for the next
// import, in place of any earlier; nullptr with a message in vilo_picture_error() for an empty
// image, one of more than 100 million pixels, or when memory runs out.
__attribute__((export_name("vilo_picture_pixels"))) uint8_t* viloPicturePixels(int width,
                                                                               int height) {
    message.clear();
    std::free(pixels);
    pixels = nullptr;
    pixelsWidth = pixelsHeight = 0;
    if (width < 1 || height < 1) {
        fail("an empty image (" + std::to_string(width) + " x " + std::to_string(height) +
             " pixels)");
        return nullptr;
    }
    if (static_cast<int64_t>(width) * height > tool::maxSourcePixels) {
        fail("too large: " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels, more than the " + std::to_string(tool::maxSourcePixels / 1'000'000) +
             " million it reads");
        return nullptr;
    }
    pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width) * height * 4));
    if (!pixels) {
        fail("too large: no memory for " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels");
        return nullptr;
    }
    pixelsWidth = width;
    pixelsHeight = height;
    return pixels;
}

// Imports the pixels put in vilo_picture_pixels(), laying them over black in place, and lets
// their room go. `fill` 0 fits the image, 1 fills the screen; `gravity` 0 to 4 is center, top,
// bottom, left, right; `fourThree` 1 prepares it for the 4:3 display; `keepBand` 1 keeps rows 384
// to 399 colour 0. Returns 0 with the files in vilo_picture_files(), or 1 with a message in
// vilo_picture_error().
__attribute__((export_name("vilo_picture_import"))) int
viloPictureImport(int fill, int gravity, int fourThree, int keepBand) {
    message.clear();
    struct Release {
        ~Release() {
            std::free(pixels);
            pixels = nullptr;
        }
    } release;
    tool::Geometry geometry;
    geometry.framing = fill ? tool::Framing::Fill : tool::Framing::Fit;
    if (!gravityOf(gravity, geometry.gravity)) return fail("no such gravity");
    geometry.fourThree = fourThree != 0;
    geometry.keepBand = keepBand != 0;
    tool::Framed framed;
    if (!pixels || !tool::frame(pixelsWidth, pixelsHeight, geometry, framed))
        return fail("no pixels to import");

    tool::layOverBlack(pixels, static_cast<size_t>(pixelsWidth) * pixelsHeight);
    tool::SrgbPixels image;
    image.width = pixelsWidth;
    image.height = pixelsHeight;
    image.channels = 4;
    image.bytes = pixels;
    std::string error;
    if (!tool::quantisePicture(image, framed, picture, error)) return fail(error);

    for (int p = 0; p < 4; ++p)
        std::memcpy(files + p * host::planeFileBytes, picture.planes[p], host::planeFileBytes);
    host::paletteFileFor(picture.levels, files + 4 * host::planeFileBytes);
    return 0;
}

// The last import's files: the B1, R1, G1 and E1 planes (32,000 bytes each), then the ALG palette
// file (96 bytes).
__attribute__((export_name("vilo_picture_files"))) const uint8_t* viloPictureFiles() {
    return files;
}
__attribute__((export_name("vilo_picture_files_size"))) size_t viloPictureFilesSize() {
    return filesBytes;
}

// The last failure's message, NUL-terminated.
__attribute__((export_name("vilo_picture_error"))) const char* viloPictureError() {
    return message.c_str();
}

} // extern "C"
