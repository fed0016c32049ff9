// Importing an image, step by step:
// 1. libvips reads it. The stated size is checked first. The image is then loaded upright, in
//    sRGB and over black. It is shrunk while loading when it is far larger than needed.
// 2. It is framed, and its pixels go to the import core. The core resamples them into 640 x 400
//    in linear light. It quantises them to 16 colours of 4-bit levels and dithers them.
// 3. The planes and the palette file are written.
#include "import_core.h"
#include "picture_tool.h"
#include "png_chunks.h"
#include "vips_support.h"

#include "common/plane_files.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace tool {
namespace {

// An image as 8-bit red, green, blue bytes, already over black.
struct Rgb {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
};

// How many source pixels the image keeps per screen pixel when it is shrunk while loading.
constexpr double loadOversample = 4;

std::string notReadable(const std::string& path) {
    std::string reason = vipsMessage();
    return "not an image that can be read (PNG, JPEG, GIF, WebP, TIFF): " + path +
           (reason.empty() ? "" : " (" + reason + ")");
}

// Loads the image upright, in sRGB, over black, and as small as `geometry` allows. Frames it.
// Its stated size is checked before any pixel is decoded.
bool loadImage(const std::string& path, const Geometry& geometry, Rgb& image, Framed& framed,
               std::string& error) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        error = "no such file: " + path;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not an image that can be read: " + path + " is not a file";
        return false;
    }
    if (!pngChunksFit(path, error)) return false;
    if (!vips_foreign_find_load(path.c_str())) {
        error = notReadable(path);
        return false;
    }
    // The header only: the size the file states, and whether its orientation turns it.
    VipsRef header;
    header.reset(vips_image_new_from_file(path.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
    if (!header.get()) {
        error = notReadable(path);
        return false;
    }
    int64_t width = vips_image_get_width(header.get());
    int64_t height = vips_image_get_height(header.get());
    if (vips_image_get_orientation_swap(header.get())) std::swap(width, height);
    if (width < 1 || height < 1) {
        error = "an empty image (" + std::to_string(width) + " x " + std::to_string(height) +
                " pixels): " + path;
        return false;
    }
    if (width * height > maxSourcePixels) {
        error = "too large: " + path + " is " + std::to_string(width) + " x " +
                std::to_string(height) + " pixels, more than the " +
                std::to_string(maxSourcePixels / 1'000'000) + " million vilo-picture reads";
        return false;
    }
    Framed planned;
    frame(width, height, geometry, planned);
    const double shrink = loadShrink(planned, loadOversample);
    const int boxWidth = std::max(1, static_cast<int>(std::ceil(width * shrink)));
    const int boxHeight = std::max(1, static_cast<int>(std::ceil(height * shrink)));
    header.reset();

    // Turned upright by its orientation. An embedded colour profile (or CMYK) converted to sRGB.
    // Shrunk on load where the format allows it (JPEG), and only ever shrunk.
    VipsRef loaded;
    if (vips_thumbnail(path.c_str(), loaded.out(), boxWidth, "height", boxHeight, "size",
                       VIPS_SIZE_DOWN, nullptr) != 0) {
        error = notReadable(path);
        return false;
    }
    VipsRef step;
    if (vips_image_get_interpretation(loaded.get()) != VIPS_INTERPRETATION_sRGB) {
        if (vips_colourspace(loaded.get(), step.out(), VIPS_INTERPRETATION_sRGB, nullptr) != 0) {
            error = "cannot convert " + path + " to sRGB: " + vipsMessage();
            return false;
        }
        loaded.reset(step.get());
        g_object_ref(loaded.get());
    }
    if (vips_image_hasalpha(loaded.get())) {
        // Transparent parts over black, the colour of the border.
        if (vips_flatten(loaded.get(), step.out(), nullptr) != 0) {
            error = "cannot flatten " + path + ": " + vipsMessage();
            return false;
        }
        loaded.reset(step.get());
        g_object_ref(loaded.get());
    }
    VipsRef rgb;
    if (vips_extract_band(loaded.get(), step.out(), 0, "n", 3, nullptr) != 0 ||
        vips_cast_uchar(step.get(), rgb.out(), nullptr) != 0) {
        error = "cannot convert " + path + ": " + vipsMessage();
        return false;
    }
    size_t size = 0;
    void* memory = vips_image_write_to_memory(rgb.get(), &size);
    if (!memory) {
        error = notReadable(path);
        return false;
    }
    image.width = vips_image_get_width(rgb.get());
    image.height = vips_image_get_height(rgb.get());
    image.bytes.assign(static_cast<const uint8_t*>(memory),
                       static_cast<const uint8_t*>(memory) + size);
    g_free(memory);
    if (image.bytes.size() != static_cast<size_t>(image.width) * image.height * 3 ||
        !frame(image.width, image.height, geometry, framed)) {
        error = notReadable(path);
        return false;
    }
    return true;
}

} // namespace

bool importPicture(const std::string& imagePath, const std::string& base, const Geometry& geometry,
                   std::string& error) {
    Rgb image;
    Framed f;
    if (!loadImage(imagePath, geometry, image, f, error)) return false;

    SrgbPixels pixels;
    pixels.width = image.width;
    pixels.height = image.height;
    pixels.channels = 3;
    pixels.bytes = image.bytes.data();
    auto picture = std::make_unique<host::PlanePicture>();
    if (!quantisePicture(pixels, f, *picture, error)) return false;
    return host::savePlaneFiles(base, picture->planes, picture->levels, error);
}

} // namespace tool
