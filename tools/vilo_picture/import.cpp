// Importing an image: loading it with SDL_image, framing and resampling it into 640 x 400 in
// linear light (box filter when shrinking, bilinear when enlarging), quantising it with
// libimagequant to 16 colours snapped to 4-bit levels and remapping it with dithering against
// them, then writing the planes and the palette file.
#include "picture_tool.h"

#include "host/plane_files.h"

#include <SDL.h>
#include <SDL_image.h>
#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace tool {
namespace {

constexpr int screenWidth = 640;
constexpr int screenHeight = 400;
constexpr int bandTop = 384; // the program's message line covers rows 384 to 399

// An image as 8-bit red, green, blue, alpha bytes.
struct Rgba {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
};

// An image as linear-light red, green and blue, already over black.
struct Linear {
    int width = 0, height = 0;
    std::vector<float> rgb;
};

// Where the picture goes on the screen and which part of the source it shows.
struct Framed {
    int x = 0, y = 0, width = 0, height = 0; // on the screen
    double sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
};

// One output sample of a resampling pass: source samples from `first` with their weights.
struct Taps {
    int first = 0;
    std::vector<float> weights;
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

bool loadImage(const std::string& path, Rgba& image, std::string& error) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        error = "no such file: " + path;
        return false;
    }
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        error = "not an image that can be read (PNG, JPEG, BMP, GIF): " + path + " (" +
                IMG_GetError() + ")";
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = "cannot convert " + path + ": " + SDL_GetError();
        return false;
    }
    image.width = rgba->w;
    image.height = rgba->h;
    image.bytes.resize(static_cast<size_t>(image.width) * image.height * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(&image.bytes[static_cast<size_t>(y) * image.width * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<size_t>(image.width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

// Fit: the whole image inside the area, centred. Fill: the area covered, the image centred and
// cropped.
Framed frame(int width, int height, const ImportOptions& options) {
    const int areaHeight = options.keepBand ? bandTop : screenHeight;
    const double sx = static_cast<double>(screenWidth) / width;
    const double sy = static_cast<double>(areaHeight) / height;
    Framed f;
    if (options.framing == Framing::Fit) {
        const double scale = std::min(sx, sy);
        f.width = std::clamp(static_cast<int>(std::lround(width * scale)), 1, screenWidth);
        f.height = std::clamp(static_cast<int>(std::lround(height * scale)), 1, areaHeight);
        f.x = (screenWidth - f.width) / 2;
        f.y = (areaHeight - f.height) / 2;
        f.sourceWidth = width;
        f.sourceHeight = height;
    } else {
        const double scale = std::max(sx, sy);
        f.width = screenWidth;
        f.height = areaHeight;
        f.sourceWidth = std::min<double>(width, screenWidth / scale);
        f.sourceHeight = std::min<double>(height, areaHeight / scale);
        f.sourceX = (width - f.sourceWidth) / 2;
        f.sourceY = (height - f.sourceHeight) / 2;
    }
    return f;
}

// The weights of `count` output samples over the source span [start, start + span) of a line of
// `length` samples: the covered area of each source sample when shrinking, a tent when enlarging.
std::vector<Taps> tapsFor(int count, double start, double span, int length) {
    std::vector<Taps> taps(count);
    const double step = span / count;
    for (int i = 0; i < count; ++i) {
        Taps& t = taps[i];
        if (step >= 1) {
            const double lo = start + i * step, hi = lo + step;
            t.first = static_cast<int>(std::floor(lo));
            const int last = std::min(length - 1, static_cast<int>(std::ceil(hi)) - 1);
            for (int j = t.first; j <= last; ++j)
                t.weights.push_back(
                    static_cast<float>(std::min<double>(hi, j + 1) - std::max<double>(lo, j)));
        } else {
            const double centre = std::clamp(start + (i + 0.5) * step - 0.5, 0.0, length - 1.0);
            t.first = std::min(static_cast<int>(centre), std::max(0, length - 2));
            const double frac = centre - t.first;
            t.weights.push_back(static_cast<float>(1 - frac));
            if (length > 1) t.weights.push_back(static_cast<float>(frac));
        }
        float sum = 0;
        for (float w : t.weights) sum += w;
        for (float& w : t.weights) w /= sum;
    }
    return taps;
}

// The framed part of the image resampled to the framed size, in linear light over black.
Linear resample(const Rgba& image, const Framed& f) {
    float lut[256];
    for (int i = 0; i < 256; ++i) lut[i] = toLinear(i);

    const std::vector<Taps> across = tapsFor(f.width, f.sourceX, f.sourceWidth, image.width);
    const std::vector<Taps> down = tapsFor(f.height, f.sourceY, f.sourceHeight, image.height);

    // Rows first: every source row to the output width.
    std::vector<float> rows(static_cast<size_t>(f.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* src = &image.bytes[static_cast<size_t>(y) * image.width * 4];
        float* dst = &rows[static_cast<size_t>(y) * f.width * 3];
        for (int x = 0; x < f.width; ++x) {
            float r = 0, g = 0, b = 0;
            for (size_t k = 0; k < across[x].weights.size(); ++k) {
                const uint8_t* p = src + (across[x].first + static_cast<int>(k)) * 4;
                const float w = across[x].weights[k] * (p[3] / 255.0f);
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

bool importPicture(const std::string& imagePath, const std::string& base,
                   const ImportOptions& options, std::string& error) {
    Rgba image;
    if (!loadImage(imagePath, image, error)) return false;

    const Framed f = frame(image.width, image.height, options);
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
