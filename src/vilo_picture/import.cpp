// Importing an image: reading it with libvips (the stated size checked first, then loaded upright,
// in sRGB, over black and shrunk while loading when it is far larger than needed), framing and
// resampling it into 640 x 400 in linear light (box filter when shrinking, bilinear when
// enlarging), quantising it with libimagequant to 16 colours snapped to 4-bit levels and
// remapping it with dithering against them, then writing the planes and the palette file.
#include "picture_tool.h"
#include "png_chunks.h"
#include "vips_support.h"

#include "common/plane_files.h"

#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

// An image as linear-light red, green and blue.
struct Linear {
    int width = 0, height = 0;
    std::vector<float> rgb;
};

float toLinear(int byte) {
    const double c = byte / 255.0;
    return static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

uint8_t toByte(float linear) {
    const double c = std::clamp(static_cast<double>(linear), 0.0, 1.0);
    const double s = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(s * 255));
}

// How many source pixels the image keeps per screen pixel when it is shrunk while loading.
constexpr double loadOversample = 4;

std::string notReadable(const std::string& path) {
    std::string reason = vipsMessage();
    return "not an image that can be read (PNG, JPEG, GIF, WebP, TIFF): " + path +
           (reason.empty() ? "" : " (" + reason + ")");
}

// Loads the image upright, in sRGB, over black and as small as `geometry` allows, and frames it.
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

    // Turned upright by its orientation, an embedded colour profile (or CMYK) converted to sRGB,
    // shrunk on load where the format allows it (JPEG) and only ever shrunk.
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

// The framed part of the image resampled to the framed size, in linear light.
Linear resample(const Rgb& image, const Framed& f) {
    float lut[256];
    for (int i = 0; i < 256; ++i) lut[i] = toLinear(i);

    const std::vector<Taps> across = tapsFor(f.width, f.sourceX, f.sourceWidth, image.width);
    const std::vector<Taps> down = tapsFor(f.height, f.sourceY, f.sourceHeight, image.height);

    // Rows first: every source row to the output width.
    std::vector<float> rows(static_cast<size_t>(f.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* src = &image.bytes[static_cast<size_t>(y) * image.width * 3];
        float* dst = &rows[static_cast<size_t>(y) * f.width * 3];
        for (int x = 0; x < f.width; ++x) {
            float r = 0, g = 0, b = 0;
            for (size_t k = 0; k < across[x].weights.size(); ++k) {
                const uint8_t* p = src + (across[x].first + static_cast<int>(k)) * 3;
                const float w = across[x].weights[k];
                r += w * lut[p[0]];
                g += w * lut[p[1]];
                b += w * lut[p[2]];
            }
            dst[3 * x] = r;
            dst[3 * x + 1] = g;
            dst[3 * x + 2] = b;
        }
    }

    Linear out;
    out.width = f.width;
    out.height = f.height;
    out.rgb.assign(static_cast<size_t>(f.width) * f.height * 3, 0.0f);
    for (int y = 0; y < f.height; ++y) {
        float* dst = &out.rgb[static_cast<size_t>(y) * f.width * 3];
        for (size_t k = 0; k < down[y].weights.size(); ++k) {
            const float w = down[y].weights[k];
            const float* src =
                &rows[static_cast<size_t>(down[y].first + static_cast<int>(k)) * f.width * 3];
            for (int i = 0; i < f.width * 3; ++i) dst[i] += w * src[i];
        }
    }
    return out;
}

int levelOf(int byte) {
    return (byte + 8) / 17;
}

struct Level3 {
    uint8_t r, g, b;
    bool operator==(const Level3&) const = default;
};

int luma(const Level3& c) {
    return 299 * c.r + 587 * c.g + 114 * c.b;
}

liq_color liqColour(const Level3& c) {
    return liq_color{static_cast<unsigned char>(c.r * 17), static_cast<unsigned char>(c.g * 17),
                     static_cast<unsigned char>(c.b * 17), 255};
}

// The quantiser's result: an index per pixel into `colours` (at most 16).
struct Quantised {
    std::vector<uint8_t> indices;
    std::vector<Level3> colours;
};

// RAII for the quantiser's handles.
struct LiqHandles {
    liq_attr* attr = nullptr;
    liq_image* image = nullptr;
    liq_result* result = nullptr;
    ~LiqHandles() {
        if (result) liq_result_destroy(result);
        if (image) liq_image_destroy(image);
        if (attr) liq_attr_destroy(attr);
    }
};

std::string liqError(const char* what, liq_error e) {
    return std::string("cannot quantise the picture: ") + what + " failed (libimagequant error " +
           std::to_string(static_cast<int>(e)) + ")";
}

// One round of the quantiser: up to 16 colours with `colours` among them, each new one snapped to
// the nearest 4-bit levels and added when it is not there yet.
bool addColours(std::vector<uint8_t>& rgba, int width, int height, std::vector<Level3>& colours,
                std::string& error) {
    LiqHandles q;
    q.attr = liq_attr_create();
    if (!q.attr) {
        error = "cannot quantise the picture: out of memory";
        return false;
    }
    liq_set_max_colors(q.attr, 16);
    liq_set_speed(q.attr, 1);
    liq_set_quality(q.attr, 0, 100);
    q.image = liq_image_create_rgba(q.attr, rgba.data(), width, height, 0);
    if (!q.image) {
        error = "cannot quantise the picture: the image was refused";
        return false;
    }
    for (const Level3& c : colours) liq_image_add_fixed_color(q.image, liqColour(c));
    if (liq_error e = liq_image_quantize(q.image, q.attr, &q.result); e != LIQ_OK) {
        error = liqError("choosing colours", e);
        return false;
    }
    const liq_palette* palette = liq_get_palette(q.result);
    for (unsigned i = 0; i < palette->count && colours.size() < 16; ++i) {
        const liq_color& c = palette->entries[i];
        Level3 l{static_cast<uint8_t>(levelOf(c.r)), static_cast<uint8_t>(levelOf(c.g)),
                 static_cast<uint8_t>(levelOf(c.b))};
        if (std::find(colours.begin(), colours.end(), l) == colours.end()) colours.push_back(l);
    }
    return true;
}

// 16 colours of 4-bit levels for the picture; black among them when `withBlack` (for the border
// and the band). Colours the quantiser chose that snap to the same levels leave slots free: the
// quantiser is asked again with the colours found so far fixed, until all 16 are used or it finds
// nothing new.
bool chooseColours(std::vector<uint8_t>& rgba, int width, int height, bool withBlack,
                   std::vector<Level3>& colours, std::string& error) {
    colours.clear();
    if (withBlack) colours.push_back({0, 0, 0});
    for (int round = 0; round < 4 && colours.size() < 16; ++round) {
        const size_t before = colours.size();
        if (!addColours(rgba, width, height, colours, error)) return false;
        if (colours.size() == before) break;
    }
    return true;
}

// Remaps the picture with dithering against exactly the given colours.
bool remap(std::vector<uint8_t>& rgba, int width, int height, Quantised& out, std::string& error) {
    const size_t pixels = static_cast<size_t>(width) * height;
    out.indices.assign(pixels, 0);
    if (out.colours.size() < 2) return true; // one colour: nothing to choose

    LiqHandles q;
    q.attr = liq_attr_create();
    if (!q.attr) {
        error = "cannot quantise the picture: out of memory";
        return false;
    }
    liq_set_max_colors(q.attr, static_cast<int>(out.colours.size()));
    liq_set_speed(q.attr, 1);
    q.image = liq_image_create_rgba(q.attr, rgba.data(), width, height, 0);
    if (!q.image) {
        error = "cannot quantise the picture: the image was refused";
        return false;
    }
    for (const Level3& c : out.colours) liq_image_add_fixed_color(q.image, liqColour(c));
    if (liq_error e = liq_image_quantize(q.image, q.attr, &q.result); e != LIQ_OK) {
        error = liqError("remapping", e);
        return false;
    }
    liq_set_dithering_level(q.result, 1.0f);
    if (liq_error e = liq_write_remapped_image(q.result, q.image, out.indices.data(), pixels);
        e != LIQ_OK) {
        error = liqError("dithering", e);
        return false;
    }
    // The quantiser orders its palette its own way: find each of its entries among the colours.
    const liq_palette* palette = liq_get_palette(q.result);
    uint8_t ours[256] = {};
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        int best = 0, bestDistance = 1 << 30;
        for (size_t k = 0; k < out.colours.size(); ++k) {
            const int dr = c.r - out.colours[k].r * 17, dg = c.g - out.colours[k].g * 17,
                      db = c.b - out.colours[k].b * 17;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                best = static_cast<int>(k);
                bestDistance = d;
            }
        }
        ours[i] = static_cast<uint8_t>(best);
    }
    for (uint8_t& index : out.indices) index = ours[index];
    return true;
}

// Darkest colour first, so that index 0 (border, band) is black when black was asked for.
void sortByBrightness(Quantised& q) {
    std::vector<int> order(q.colours.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return luma(q.colours[a]) < luma(q.colours[b]); });
    std::vector<Level3> sorted(q.colours.size());
    uint8_t newIndex[16] = {};
    for (size_t i = 0; i < order.size(); ++i) {
        sorted[i] = q.colours[order[i]];
        newIndex[order[i]] = static_cast<uint8_t>(i);
    }
    q.colours = sorted;
    for (uint8_t& index : q.indices) index = newIndex[index];
}

void setPixel(host::PlanePicture& picture, int x, int y, int colour) {
    const int offset = y * 80 + x / 8;
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
    for (int p = 0; p < 4; ++p)
        if (colour & (1 << p)) picture.planes[p][offset] |= mask;
}

} // namespace

bool importPicture(const std::string& imagePath, const std::string& base, const Geometry& geometry,
                   std::string& error) {
    Rgb image;
    Framed f;
    if (!loadImage(imagePath, geometry, image, f, error)) return false;

    const Linear linear = resample(image, f);
    std::vector<uint8_t> rgba(static_cast<size_t>(f.width) * f.height * 4);
    for (size_t i = 0; i < static_cast<size_t>(f.width) * f.height; ++i) {
        for (int c = 0; c < 3; ++c) rgba[4 * i + c] = toByte(linear.rgb[3 * i + c]);
        rgba[4 * i + 3] = 255;
    }

    const bool bordered = f.width < screenWidth || f.height < screenHeight;
    Quantised q;
    if (!chooseColours(rgba, f.width, f.height, bordered, q.colours, error)) return false;
    if (!remap(rgba, f.width, f.height, q, error)) return false;
    sortByBrightness(q);

    auto picture = std::make_unique<host::PlanePicture>();
    std::memset(picture.get(), 0, sizeof *picture);
    for (size_t i = 0; i < q.colours.size(); ++i) {
        picture->levels[i][0] = q.colours[i].r;
        picture->levels[i][1] = q.colours[i].g;
        picture->levels[i][2] = q.colours[i].b;
    }
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            setPixel(*picture, f.x + x, f.y + y, q.indices[static_cast<size_t>(y) * f.width + x]);
    return host::savePlaneFiles(base, picture->planes, picture->levels, error);
}

} // namespace tool
