// The icon is a few shapes in a unit square:
// - a brown outline;
// - the skin-coloured head inside it, with a light patch of shine;
// - three dark wavy strands rising from the crown.
// Each pixel is covered by 4 × 4 samples, so the edges are smooth at every size. The icon of a
// hair script is a sheet of paper with a folded corner and that head on it.
#include "common/icon.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

struct Colour {
    double r, g, b;
};

constexpr double headX = 0.5, headY = 0.6, headR = 0.36;
constexpr Colour outline{0x6b, 0x3f, 0x22}, skin{0xf4, 0xc6, 0x9c}, shine{0xfd, 0xe9, 0xd4},
    hair{0x3a, 0x22, 0x14};

double squared(double v) {
    return v * v;
}

// Whether (x, y), in the unit square with y down, lies on one of the strands.
// Each strand is a wave x = x0 + amplitude · sin(…), `width` thick. It runs from its root on the
// crown up to its tip.
bool onStrand(double x, double y, double width) {
    struct Strand {
        double rootX, tipY, amplitude, phase;
    };
    constexpr Strand strands[] = {
        {0.36, 0.10, 0.05, 0.0},
        {0.50, 0.04, 0.06, 1.8},
        {0.64, 0.10, 0.05, 3.3},
    };
    for (const Strand& s : strands) {
        // Roots sit inside the head, on the circle's upper edge.
        const double rootY = headY - std::sqrt(squared(headR) - squared(s.rootX - headX)) + 0.03;
        if (y < s.tipY || y > rootY) continue;
        const double t = (rootY - y) / (rootY - s.tipY); // 0 at the root, 1 at the tip
        const double cx = s.rootX + s.amplitude * t * std::sin(s.phase + t * 2.5 * M_PI);
        if (std::fabs(x - cx) <= width * (1.0 - 0.4 * t) / 2) return true;
    }
    return false;
}

// The colour and opacity (0 or 1) of one sample point.
bool sample(double x, double y, double pixel, Colour& colour) {
    // Strands and outline keep at least about a pixel and a half of width at small sizes.
    const double strandWidth = std::max(0.055, 1.6 * pixel);
    const double border = std::max(0.03, 1.2 * pixel);
    if (onStrand(x, y, strandWidth)) {
        colour = hair;
        return true;
    }
    const double d = std::sqrt(squared(x - headX) + squared(y - headY));
    if (d > headR) return false;
    if (d > headR - border) {
        colour = outline;
        return true;
    }
    const double shineD = std::sqrt(squared(x - (headX - 0.13)) + squared(y - (headY - 0.15)));
    colour = shineD < 0.08 ? shine : skin;
    return true;
}

// The hair script's sheet: white paper with a grey edge and its top right corner folded over.
// The head is on it, two thirds as large.
constexpr double sheetLeft = 0.16, sheetRight = 0.84, sheetTop = 0.04, sheetBottom = 0.96;
constexpr double fold = 0.2;
constexpr Colour paper{0xfa, 0xfa, 0xf7}, paperEdge{0x8a, 0x8a, 0x86}, paperFold{0xd8, 0xd8, 0xd2};

bool sampleScene(double x, double y, double pixel, Colour& colour) {
    if (x < sheetLeft || x > sheetRight || y < sheetTop || y > sheetBottom) return false;
    // Beyond the fold's diagonal the corner is gone; inside it, the folded-over flap.
    const double cornerX = sheetRight - fold, cornerY = sheetTop + fold;
    const double edge = std::max(0.025, 1.1 * pixel);
    if (x > cornerX && y < cornerY) {
        const double beyond = (x - cornerX) - (y - sheetTop); // > 0 past the diagonal
        if (beyond > 0) return false;
        const bool onFoldEdge = beyond > -edge || y > cornerY - edge || x < cornerX + edge;
        colour = onFoldEdge ? paperEdge : paperFold;
        return true;
    }
    constexpr double scale = 0.66, left = 0.5 - scale / 2, top = 0.3;
    if (sample((x - left) / scale, (y - top) / scale, pixel / scale, colour)) return true;
    const bool onEdge = x < sheetLeft + edge || x > sheetRight - edge || y < sheetTop + edge ||
                        y > sheetBottom - edge;
    colour = onEdge ? paperEdge : paper;
    return true;
}

using Sampler = bool (*)(double x, double y, double pixel, Colour& colour);

void draw(int size, uint32_t* rgba, Sampler sampler) {
    size = std::clamp(size, iconMinSize, iconMaxSize);
    constexpr int samples = 4;
    const double pixel = 1.0 / size;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0;
            int covered = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const double x = (px + (sx + 0.5) / samples) * pixel;
                    const double y = (py + (sy + 0.5) / samples) * pixel;
                    Colour c{};
                    if (!sampler(x, y, pixel, c)) continue;
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    ++covered;
                }
            }
            uint32_t value = 0;
            if (covered > 0) {
                const auto channel = [&](double sum) {
                    return static_cast<uint32_t>(std::lround(sum / covered)) & 0xff;
                };
                const uint32_t alpha =
                    static_cast<uint32_t>(std::lround(255.0 * covered / (samples * samples)));
                value = alpha << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
            }
            rgba[py * size + px] = value;
        }
    }
}

} // namespace

void drawIcon(int size, uint32_t* rgba) {
    draw(size, rgba, sample);
}

void drawSceneIcon(int size, uint32_t* rgba) {
    draw(size, rgba, sampleScene);
}

} // namespace host
