// Changed areas and nearest-neighbour scaling. Window pixel d of a picture w pixels wide shows
// screen column floor((d + 1/2) * 640 / w); rows likewise with the picture's height.
#include "host/frame_scaling.h"

#include "pc98/machine.h"

#include <cstring>
#include <vector>

namespace host {
namespace {

constexpr int screenW = pc98::screenWidth;
constexpr int screenH = pc98::screenHeight;

int sourceOf(int d, int size, int sourceSize) {
    return static_cast<int>((2 * static_cast<int64_t>(d) + 1) * sourceSize / (2 * size));
}

// The window pixels [first, end) of a picture dimension whose sources lie in [from, to).
void span(int size, int sourceSize, int from, int to, int& first, int& end) {
    first = end = 0;
    bool found = false;
    for (int d = 0; d < size; ++d) {
        const int s = sourceOf(d, size, sourceSize);
        if (s < from) continue;
        if (s >= to) break;
        if (!found) first = d;
        found = true;
        end = d + 1;
    }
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

PictureRect windowArea(const PictureRect& picture, const ScreenArea& area) {
    PictureRect r;
    if (area.empty() || picture.w <= 0 || picture.h <= 0) return r;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    span(picture.w, screenW, area.x0, area.x1, x0, x1);
    span(picture.h, screenH, area.y0, area.y1, y0, y1);
    if (x1 <= x0 || y1 <= y0) return r;
    return {picture.x + x0, picture.y + y0, x1 - x0, y1 - y0};
}

void scaleInto(const uint32_t* screen, const PictureRect& picture, const PictureRect& target,
               uint32_t* pixels, int pitch) {
    if (target.w <= 0 || target.h <= 0) return;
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
