// Changed areas and scaling.
// - Nearest: window pixel d of a picture w pixels wide shows screen column
//   floor((d + 1/2) * 640 / w). Rows likewise, with the picture's height.
// - Linear steps blend two neighbours by where the pixel's centre falls between theirs.
#include "host/window_support/frame_scaling.h"

#include "pc98/machine.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace host {
namespace {

constexpr int screenW = pc98::screenWidth;
constexpr int screenH = pc98::screenHeight;

int sourceOf(int d, int size, int sourceSize) {
    return static_cast<int>((2 * static_cast<int64_t>(d) + 1) * sourceSize / (2 * size));
}

// What a window pixel shows along one dimension. It is source pixel s0, blended with s1 by weight
// w1 / 256 (0: s0 alone).
struct Tap {
    int s0 = 0, s1 = 0, w1 = 0;
};

// The linear step from `steps` pixels, each `whole` copies of one source pixel, to `size`.
Tap linearTap(int d, int size, int steps, int whole) {
    const double u = (d + 0.5) * steps / size - 0.5;
    int i0 = static_cast<int>(std::floor(u));
    double f = u - i0;
    if (i0 < 0) {
        i0 = 0;
        f = 0;
    } else if (i0 >= steps - 1) {
        i0 = steps - 1;
        f = 0;
    }
    Tap t{i0 / whole, (i0 + 1) / whole, static_cast<int>(std::lround(f * 256))};
    if (t.s1 == t.s0 || t.w1 == 0) t = {t.s0, t.s0, 0};
    if (t.w1 == 256) t = {t.s1, t.s1, 0};
    return t;
}

Tap tapOf(int d, int size, int sourceSize, Filter filter) {
    if (filter == Filter::Linear) return linearTap(d, size, sourceSize, 1);
    const int whole = wholeScaleWithin(size, sourceSize);
    if (filter == Filter::Nearest || sourceSize * whole == size) {
        const int s = sourceOf(d, size, sourceSize);
        return {s, s, 0};
    }
    return linearTap(d, size, sourceSize * whole, whole);
}

// Whether the filter blends along a dimension at this size.
bool blends(int size, int sourceSize, Filter filter) {
    if (filter == Filter::Nearest) return false;
    if (filter == Filter::Linear) return size != sourceSize;
    return sourceSize * wholeScaleWithin(size, sourceSize) != size;
}

// The window pixels [first, end) of a picture dimension that show a source in [from, to).
void span(int size, int sourceSize, int from, int to, Filter filter, int& first, int& end) {
    first = end = 0;
    bool found = false;
    for (int d = 0; d < size; ++d) {
        const Tap t = tapOf(d, size, sourceSize, filter);
        if (t.s0 >= to) break;
        const bool shows = t.s0 >= from || (t.w1 > 0 && t.s1 >= from && t.s1 < to);
        if (!shows) continue;
        if (!found) first = d;
        found = true;
        end = d + 1;
    }
}

// a and b blended, each byte by itself, b weighing w / 256.
uint32_t blend(uint32_t a, uint32_t b, int w) {
    if (w == 0) return a;
    const uint32_t wa = static_cast<uint32_t>(256 - w);
    const uint32_t wb = static_cast<uint32_t>(w);
    const uint32_t rb =
        (((a & 0xff00ffu) * wa + (b & 0xff00ffu) * wb + 0x800080u) >> 8) & 0xff00ffu;
    const uint32_t ga =
        (((a >> 8) & 0xff00ffu) * wa + ((b >> 8) & 0xff00ffu) * wb + 0x800080u) & 0xff00ff00u;
    return rb | ga;
}

} // namespace

ScreenArea wholeScreen() {
    return {0, 0, screenW, screenH};
}

ScreenArea changedArea(const uint32_t* before, const uint32_t* after) {
    ScreenArea a{screenW, screenH, 0, 0};
    for (int y = 0; y < screenH; ++y) {
        const uint32_t* b = before + y * screenW;
        const uint32_t* n = after + y * screenW;
        if (std::memcmp(b, n, screenW * sizeof *b) == 0) continue;
        if (y < a.y0) a.y0 = y;
        a.y1 = y + 1;
        int left = 0;
        while (left < a.x0 && b[left] == n[left]) ++left;
        if (left < a.x0) a.x0 = left;
        int right = screenW;
        while (right > a.x1 && b[right - 1] == n[right - 1]) --right;
        if (right > a.x1) a.x1 = right;
    }
    if (a.y1 == 0) return {};
    return a;
}

int wholeScaleWithin(int size, int sourceSize) {
    return sourceSize > 0 && size >= sourceSize ? size / sourceSize : 1;
}

PictureRect windowArea(const PictureRect& picture, const ScreenArea& area, Filter filter) {
    PictureRect r;
    if (area.empty() || picture.w <= 0 || picture.h <= 0) return r;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    span(picture.w, screenW, area.x0, area.x1, filter, x0, x1);
    span(picture.h, screenH, area.y0, area.y1, filter, y0, y1);
    if (x1 <= x0 || y1 <= y0) return r;
    return {picture.x + x0, picture.y + y0, x1 - x0, y1 - y0};
}

namespace {

// Scaling that blends along at least one dimension. Each source row needed is filtered across
// once. Then two such rows are blended for each window row.
void blendInto(const uint32_t* screen, const PictureRect& picture, const PictureRect& target,
               uint32_t* pixels, int pitch, Filter filter) {
    const size_t w = static_cast<size_t>(target.w);
    std::vector<Tap> columns(w);
    for (size_t i = 0; i < w; ++i)
        columns[i] = tapOf(target.x - picture.x + static_cast<int>(i), picture.w, screenW, filter);
    // Two source rows filtered across, and which rows they are.
    std::vector<uint32_t> across[2] = {std::vector<uint32_t>(w), std::vector<uint32_t>(w)};
    int acrossRow[2] = {-1, -1};
    auto filtered = [&](int source, int avoid) -> const uint32_t* {
        for (int k = 0; k < 2; ++k)
            if (acrossRow[k] == source) return across[k].data();
        const int k = acrossRow[0] == avoid ? 1 : 0;
        const uint32_t* in = screen + source * screenW;
        for (size_t i = 0; i < w; ++i)
            across[k][i] = blend(in[columns[i].s0], in[columns[i].s1], columns[i].w1);
        acrossRow[k] = source;
        return across[k].data();
    };
    for (int j = 0; j < target.h; ++j) {
        const int y = target.y + j;
        uint32_t* row = pixels + static_cast<int64_t>(y) * pitch + target.x;
        const Tap t = tapOf(y - picture.y, picture.h, screenH, filter);
        const uint32_t* top = filtered(t.s0, -1);
        if (t.w1 == 0) {
            std::memcpy(row, top, w * sizeof *row);
            continue;
        }
        const uint32_t* bottom = filtered(t.s1, t.s0);
        for (size_t i = 0; i < w; ++i) row[i] = blend(top[i], bottom[i], t.w1);
    }
}

} // namespace

void scaleInto(const uint32_t* screen, const PictureRect& picture, const PictureRect& target,
               uint32_t* pixels, int pitch, Filter filter) {
    if (target.w <= 0 || target.h <= 0) return;
    if (blends(picture.w, screenW, filter) || blends(picture.h, screenH, filter)) {
        blendInto(screen, picture, target, pixels, pitch, filter);
        return;
    }
    std::vector<int> columns(static_cast<size_t>(target.w));
    for (int i = 0; i < target.w; ++i)
        columns[static_cast<size_t>(i)] = sourceOf(target.x - picture.x + i, picture.w, screenW);
    int lastSource = -1;
    uint32_t* lastRow = nullptr;
    for (int j = 0; j < target.h; ++j) {
        const int y = target.y + j;
        uint32_t* row = pixels + static_cast<int64_t>(y) * pitch + target.x;
        const int source = sourceOf(y - picture.y, picture.h, screenH);
        if (source == lastSource) {
            // The rows of a scaled pixel are copies of its first.
            std::memcpy(row, lastRow, static_cast<size_t>(target.w) * sizeof *row);
            continue;
        }
        const uint32_t* in = screen + source * screenW;
        for (int i = 0; i < target.w; ++i) row[i] = in[columns[static_cast<size_t>(i)]];
        lastSource = source;
        lastRow = row;
    }
}

} // namespace host
