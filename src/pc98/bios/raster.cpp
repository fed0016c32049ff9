// Clipped lines and boxes. A line's visible steps are found by solving for the first and last
// step whose pixel lies in the clip rectangle, in 64-bit integers. Only those steps are walked.
// So coordinates far off the screen cost nothing.
#include "pc98/raster.h"

#include <algorithm>

namespace pc98::raster {
namespace {

using Plot = void (*)(int x, int y, void* ctx);

int64_t stepsWalked = 0;

// Division rounding towards minus and plus infinity; the divisor is positive.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
int64_t ceilDiv(int64_t a, int64_t b) {
    return -floorDiv(-a, b);
}

// One axis of a line: where it starts, which way it goes, and the clip range on it.
struct Axis {
    int64_t start;
    int sign; // -1, 0 or +1
    int64_t lo, hi;
};

// The range of offsets from the start (in the direction of travel) that lie in the clip range.
void offsetRange(const Axis& a, int64_t& first, int64_t& last) {
    if (a.sign >= 0) {
        first = a.lo - a.start;
        last = a.hi - a.start;
    } else {
        first = a.start - a.hi;
        last = a.start - a.lo;
    }
}

// The steps of a line that lie in the clip, [first, last]; first > last when none does. The line
// makes `major` steps along its major axis and `minor` along its minor axis (major > 0,
// 0 <= minor <= major).
void visibleSteps(const Axis& majorAxis, const Axis& minorAxis, int64_t major, int64_t minor,
                  int64_t& first, int64_t& last) {
    int64_t lo = 0, hi = 0;
    offsetRange(majorAxis, lo, hi);
    first = std::max(int64_t{0}, lo);
    last = std::min(major, hi);

    offsetRange(minorAxis, lo, hi);
    if (minor == 0) {
        if (lo > 0 || hi < 0) last = first - 1; // the whole line lies outside on the minor axis
        return;
    }
    // The minor offset floor((2 i minor + major) / (2 major)) grows with i. Solve for the first
    // step at which it reaches lo, and for the last at which it is still at most hi.
    first = std::max(first, ceilDiv(2 * major * lo - major, 2 * minor));
    last = std::min(last, ceilDiv(2 * major * (hi + 1) - major, 2 * minor) - 1);
}

int signOf(int64_t v) {
    return (v > 0) - (v < 0);
}

bool inside(const Rect& clip, int64_t x, int64_t y) {
    return x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2;
}

// A run of pixels from (x, y) in direction (sx, sy) for `count` pixels, clipped. The run is
// horizontal or vertical, so its visible part is found by clamping the one moving coordinate.
// Returns the pixels plotted.
int64_t run(int64_t x, int64_t y, int sx, int sy, int64_t count, const Rect& clip, Plot plot,
            void* ctx) {
    if (count <= 0) return 0;
    int64_t first = 0, last = count - 1;
    Axis moving = sx != 0 ? Axis{x, sx, clip.x1, clip.x2} : Axis{y, sy, clip.y1, clip.y2};
    int64_t fixed = sx != 0 ? y : x;
    int64_t fixedLo = sx != 0 ? clip.y1 : clip.x1;
    int64_t fixedHi = sx != 0 ? clip.y2 : clip.x2;
    if (fixed < fixedLo || fixed > fixedHi) return 0;
    int64_t lo = 0, hi = 0;
    offsetRange(moving, lo, hi);
    first = std::max(first, lo);
    last = std::min(last, hi);
    for (int64_t i = first; i <= last; ++i)
        plot(static_cast<int>(x + sx * i), static_cast<int>(y + sy * i), ctx);
    return first > last ? 0 : last - first + 1;
}

} // namespace

Rect normalised(int x1, int y1, int x2, int y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

bool startLine(int x1, int y1, int x2, int y2, const Rect& clip, LineWalk& walk) {
    stepsWalked = 0;
    const int64_t dx = static_cast<int64_t>(x2) - x1;
    const int64_t dy = static_cast<int64_t>(y2) - y1;
    const int64_t adx = dx < 0 ? -dx : dx;
    const int64_t ady = dy < 0 ? -dy : dy;
    const int sx = signOf(dx), sy = signOf(dy);
    const bool xMajor = adx >= ady;
    const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    // A line with both ends in the clip lies in it whole: every step is visible, from the first
    // end point on, where the minor offset is 0 and the remainder is major.
    int64_t first = 0, last = major, remainder = major;
    int x = x1, y = y1;
    if (!inside(clip, x1, y1) || !inside(clip, x2, y2)) {
        if (major == 0) return false; // a single point outside
        const Axis ax{x1, sx, clip.x1, clip.x2};
        const Axis ay{y1, sy, clip.y1, clip.y2};
        visibleSteps(xMajor ? ax : ay, xMajor ? ay : ax, major, minor, first, last);
        if (first > last) return false;
        const int64_t numerator = 2 * first * minor + major;
        const int64_t offset = numerator / (2 * major);
        remainder = numerator % (2 * major);
        x = static_cast<int>(x1 + sx * (xMajor ? first : offset));
        y = static_cast<int>(y1 + sy * (xMajor ? offset : first));
    }
    walk.x = x;
    walk.y = y;
    walk.steps = last - first + 1;
    walk.majorX = xMajor ? sx : 0;
    walk.majorY = xMajor ? 0 : sy;
    walk.minorX = xMajor ? 0 : sx;
    walk.minorY = xMajor ? sy : 0;
    walk.remainder = remainder;
    walk.twoMinor = 2 * minor;
    walk.twoMajor = 2 * major;
    stepsWalked = walk.steps;
    return true;
}

int64_t line(int x1, int y1, int x2, int y2, const Rect& clip, Plot plot, void* ctx) {
    LineWalk walk;
    if (!startLine(x1, y1, x2, y2, clip, walk)) return 0;
    const int64_t steps = walk.steps;
    for (int64_t i = 0; i < steps; ++i) {
        plot(walk.x, walk.y, ctx);
        walk.next();
    }
    return steps;
}

int64_t box(int x1, int y1, int x2, int y2, const Rect& clip, Plot plot, void* ctx) {
    Rect r = normalised(x1, y1, x2, y2);
    int64_t w = static_cast<int64_t>(r.x2) - r.x1; // steps along the top edge
    int64_t h = static_cast<int64_t>(r.y2) - r.y1; // steps down the right edge
    int64_t plotted = run(r.x1, r.y1, 1, 0, w + 1, clip, plot, ctx);
    plotted += run(r.x2, int64_t{r.y1} + 1, 0, 1, h, clip, plot, ctx);
    if (h > 0) plotted += run(int64_t{r.x2} - 1, r.y2, -1, 0, w, clip, plot, ctx);
    if (w > 0) plotted += run(r.x1, int64_t{r.y2} - 1, 0, -1, h - 1, clip, plot, ctx);
    return plotted;
}

bool clipBox(int x1, int y1, int x2, int y2, const Rect& clip, Rect& inside) {
    Rect r = normalised(x1, y1, x2, y2);
    inside = {std::max(r.x1, clip.x1), std::max(r.y1, clip.y1), std::min(r.x2, clip.x2),
              std::min(r.y2, clip.y2)};
    return inside.y1 <= inside.y2 && inside.x1 <= inside.x2;
}

int64_t fillBox(int x1, int y1, int x2, int y2, const Rect& clip, Plot plot, void* ctx) {
    Rect r;
    if (!clipBox(x1, y1, x2, y2, clip, r)) return 0;
    for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x) plot(x, y, ctx);
    return static_cast<int64_t>(r.y2 - r.y1 + 1) * (r.x2 - r.x1 + 1);
}

int64_t lineStep(int x1, int y1, int x, int y) {
    int64_t dx = static_cast<int64_t>(x) - x1;
    int64_t dy = static_cast<int64_t>(y) - y1;
    return std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
}

int64_t boxStep(const Rect& r, int x, int y) {
    int64_t w = static_cast<int64_t>(r.x2) - r.x1;
    int64_t h = static_cast<int64_t>(r.y2) - r.y1;
    if (y == r.y1) return int64_t{x} - r.x1;
    if (x == r.x2) return w + (int64_t{y} - r.y1);
    if (y == r.y2) return w + h + (int64_t{r.x2} - x);
    return 2 * w + h + (int64_t{r.y2} - y);
}

int64_t lastLineSteps() {
    return stepsWalked;
}

} // namespace pc98::raster
