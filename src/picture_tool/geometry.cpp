// The importer's geometry:
// - framing a source on the screen: fit, fill, the 4:3 display shape and the gravity;
// - the shrink allowed while loading;
// - the taps of the resampler.
#include "geometry.h"

#include <algorithm>
#include <cmath>

namespace tool {
namespace {

// Where a span of `size` goes in `room`: at the start, the end or the middle.
// It also says which part of `room` a span of `size` keeps.
double place(double room, double size, bool toStart, bool toEnd) {
    const double free = std::max(0.0, room - size);
    return toStart ? 0.0 : toEnd ? free : free / 2;
}

} // namespace

bool frame(int64_t width, int64_t height, const Geometry& geometry, Framed& f) {
    if (width < 1 || height < 1) return false;
    const int areaHeight = geometry.keepBand ? bandTop : screenHeight;
    const double pixelHeight = geometry.fourThree ? fourThreePixelHeight : 1.0;
    const double w = static_cast<double>(width), h = static_cast<double>(height);
    // Screen pixels per source pixel across; down it is that divided by the pixel height.
    const double sx = screenWidth / w;
    const double sy = areaHeight * pixelHeight / h;
    const bool left = geometry.gravity == Gravity::Left, right = geometry.gravity == Gravity::Right;
    const bool top = geometry.gravity == Gravity::Top, bottom = geometry.gravity == Gravity::Bottom;
    f = Framed{};
    if (geometry.framing == Framing::Fit) {
        const double scale = std::min(sx, sy);
        f.width = static_cast<int>(
            std::clamp(std::round(w * scale), 1.0, static_cast<double>(screenWidth)));
        f.height = static_cast<int>(
            std::clamp(std::round(h * scale / pixelHeight), 1.0, static_cast<double>(areaHeight)));
        f.x = static_cast<int>(place(screenWidth, f.width, left, right));
        f.y = static_cast<int>(place(areaHeight, f.height, top, bottom));
        f.sourceWidth = w;
        f.sourceHeight = h;
    } else {
        const double scale = std::max(sx, sy);
        f.width = screenWidth;
        f.height = areaHeight;
        f.sourceWidth = std::min(w, screenWidth / scale);
        f.sourceHeight = std::min(h, areaHeight * pixelHeight / scale);
        f.sourceX = std::clamp(place(w, f.sourceWidth, left, right), 0.0, w - f.sourceWidth);
        f.sourceY = std::clamp(place(h, f.sourceHeight, top, bottom), 0.0, h - f.sourceHeight);
    }
    return true;
}

double loadShrink(const Framed& f, double oversample) {
    if (!(f.sourceWidth > 0) || !(f.sourceHeight > 0)) return 1.0;
    const double needed = oversample * std::max(f.width / f.sourceWidth, f.height / f.sourceHeight);
    return std::clamp(needed, 1e-300, 1.0);
}

std::vector<Taps> tapsFor(int count, double start, double span, int length) {
    std::vector<Taps> taps(static_cast<size_t>(std::max(count, 0)));
    if (count < 1 || length < 1) return taps;
    const double step = span / count;
    for (int i = 0; i < count; ++i) {
        Taps& t = taps[static_cast<size_t>(i)];
        if (step >= 1) {
            const double lo = start + i * step, hi = lo + step;
            t.first = static_cast<int>(std::clamp(std::floor(lo), 0.0, length - 1.0));
            const int last = static_cast<int>(std::clamp(std::ceil(hi) - 1, 0.0, length - 1.0));
            for (int j = t.first; j <= last; ++j)
                t.weights.push_back(static_cast<float>(
                    std::max(0.0, std::min<double>(hi, j + 1) - std::max<double>(lo, j))));
        } else {
            const double centre = std::clamp(start + (i + 0.5) * step - 0.5, 0.0, length - 1.0);
            t.first = std::min(static_cast<int>(centre), std::max(0, length - 2));
            const double frac = std::clamp(centre - t.first, 0.0, 1.0);
            t.weights.push_back(static_cast<float>(1 - frac));
            if (length > 1) t.weights.push_back(static_cast<float>(frac));
        }
        float sum = 0;
        for (float weight : t.weights) sum += weight;
        if (!(sum > 0)) {
            // Rounding left the span outside every sample: take the nearest one whole.
            t.weights.assign(1, 1.0f);
            continue;
        }
        for (float& weight : t.weights) weight /= sum;
    }
    return taps;
}

} // namespace tool
