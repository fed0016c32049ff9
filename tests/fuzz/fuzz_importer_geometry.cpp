// A fuzzer of vilo-picture's geometry: the first byte chooses fit or fill, the gravity, the 4:3
// shape and the band, the next sixteen the source's width and height (little-endian, any 64-bit
// value, 0 and negative included). The frame must be refused exactly for an empty source and
// otherwise lie within the screen and the source, touch the area as fit or fill says, follow the
// gravity, and give a load shrink in (0, 1] and taps that stay on their lines.
#include "geometry.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

int64_t word(const uint8_t* data, size_t size, size_t at) {
    uint64_t value = 0;
    for (size_t i = 0; i < 8; ++i)
        if (at + i < size) value |= static_cast<uint64_t>(data[at + i]) << (8 * i);
    int64_t signedValue;
    std::memcpy(&signedValue, &value, sizeof value);
    return signedValue;
}

void checkTaps(int count, double start, double span, int64_t length) {
    // Lines longer than this are shrunk while loading; the taps of a shorter one are cheap.
    if (length > (1 << 16)) return;
    const std::vector<tool::Taps> taps =
        tool::tapsFor(count, start, span, static_cast<int>(length));
    check(taps.size() == static_cast<size_t>(count));
    for (const tool::Taps& t : taps) {
        check(t.first >= 0 && !t.weights.empty());
        check(t.first + static_cast<int64_t>(t.weights.size()) <= length);
        double sum = 0;
        for (float w : t.weights) {
            check(std::isfinite(w) && w >= 0);
            sum += w;
        }
        check(std::fabs(sum - 1) < 1e-4);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    tool::Geometry g;
    g.framing = data[0] & 1 ? tool::Framing::Fill : tool::Framing::Fit;
    g.gravity = static_cast<tool::Gravity>((data[0] >> 1) % 5);
    g.fourThree = data[0] & 0x10;
    g.keepBand = data[0] & 0x20;
    const int64_t width = word(data, size, 1), height = word(data, size, 9);

    tool::Framed f;
    const bool framed = tool::frame(width, height, g, f);
    check(framed == (width >= 1 && height >= 1));
    if (!framed) return 0;

    const int area = g.keepBand ? tool::bandTop : tool::screenHeight;
    check(f.width >= 1 && f.height >= 1 && f.x >= 0 && f.y >= 0);
    check(f.x + f.width <= tool::screenWidth && f.y + f.height <= area);
    const double w = static_cast<double>(width), h = static_cast<double>(height);
    check(std::isfinite(f.sourceX) && std::isfinite(f.sourceY));
    check(f.sourceWidth > 0 && f.sourceHeight > 0);
    check(f.sourceX >= 0 && f.sourceY >= 0);
    check(f.sourceX + f.sourceWidth <= w * (1 + 1e-12) &&
          f.sourceY + f.sourceHeight <= h * (1 + 1e-12));

    using tool::Gravity;
    if (g.framing == tool::Framing::Fill) {
        check(f.width == tool::screenWidth && f.height == area && f.x == 0 && f.y == 0);
        if (g.gravity == Gravity::Top) check(f.sourceY == 0);
        if (g.gravity == Gravity::Left) check(f.sourceX == 0);
    } else {
        check(f.width == tool::screenWidth || f.height == area);
        check(f.sourceX == 0 && f.sourceY == 0 && f.sourceWidth == w && f.sourceHeight == h);
        if (g.gravity == Gravity::Top) check(f.y == 0);
        if (g.gravity == Gravity::Bottom) check(f.y + f.height == area);
        if (g.gravity == Gravity::Left) check(f.x == 0);
        if (g.gravity == Gravity::Right) check(f.x + f.width == tool::screenWidth);
    }

    const double shrink = tool::loadShrink(f, 4);
    check(shrink > 0 && shrink <= 1);

    checkTaps(f.width, f.sourceX, f.sourceWidth, width);
    checkTaps(f.height, f.sourceY, f.sourceHeight, height);
    return 0;
}
