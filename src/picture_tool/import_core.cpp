// Framing, resampling and quantising decoded pixels into a plane picture:
// - rows then columns are resampled in linear light;
// - libimagequant is asked for 16 colours, with the ones found so far fixed, until every slot
//   holds a distinct 4-bit colour;
// - the picture is remapped to them with dithering.
#include "import_core.h"

#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tool {
namespace {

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

// The framed part of the image resampled to the framed size, in linear light.
Linear resample(const SrgbPixels& image, const Framed& f) {
    float lut[256];
    for (int i = 0; i < 256; ++i) lut[i] = toLinear(i);

    const std::vector<Taps> across = tapsFor(f.width, f.sourceX, f.sourceWidth, image.width);
    const std::vector<Taps> down = tapsFor(f.height, f.sourceY, f.sourceHeight, image.height);

    // Rows first: every source row to the output width.
    std::vector<float> rows(static_cast<size_t>(f.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* src = image.bytes + static_cast<size_t>(y) * image.width * image.channels;
        float* dst = &rows[static_cast<size_t>(y) * f.width * 3];
        for (int x = 0; x < f.width; ++x) {
            float r = 0, g = 0, b = 0;
            for (size_t k = 0; k < across[x].weights.size(); ++k) {
                const uint8_t* p = src + (across[x].first + static_cast<int>(k)) * image.channels;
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

// One round of the quantiser: up to 16 colours, with `colours` among them. Each new one is snapped
// to the nearest 4-bit levels. It is added when it is not there yet.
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

// 16 colours of 4-bit levels for the picture. Black is among them when `withBlack` (for the border
// and the band). Colours the quantiser chose that snap to the same levels leave slots free. So the
// quantiser is asked again with the colours found so far fixed. That goes on until all 16 are used
// or it finds nothing new.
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

// Darkest colour first. So index 0 (border, band) is black when black was asked for.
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

void layOverBlack(uint8_t* rgba, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t* p = rgba + 4 * i;
        const unsigned alpha = p[3];
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] * alpha / 255);
        p[3] = 255;
    }
}

bool quantisePicture(const SrgbPixels& image, const Framed& f, host::PlanePicture& picture,
                     std::string& error) {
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

    std::memset(&picture, 0, sizeof picture);
    for (size_t i = 0; i < q.colours.size(); ++i) {
        picture.levels[i][0] = q.colours[i].r;
        picture.levels[i][1] = q.colours[i].g;
        picture.levels[i][2] = q.colours[i].b;
    }
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            setPixel(picture, f.x + x, f.y + y, q.indices[static_cast<size_t>(y) * f.width + x]);
    return true;
}

} // namespace tool
