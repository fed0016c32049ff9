// Tests of the window's own drawing: the changed area of two frames, and nearest-neighbour scaling
// of a part of the screen, which must give the same pixels as scaling the whole screen.
#include "host/frame_scaling.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::PictureRect;
using host::ScreenArea;

constexpr int W = 640, H = 400;

std::vector<uint32_t> pattern() {
    std::vector<uint32_t> screen(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            screen[static_cast<size_t>(y * W + x)] = static_cast<uint32_t>(x * 7919 + y * 104729);
    return screen;
}

TEST(FrameScaling, TheChangedAreaHoldsEveryDifferingPixelAndNoMore) {
    const std::vector<uint32_t> before = pattern();
    EXPECT_TRUE(host::changedArea(before.data(), before.data()).empty());
    const struct {
        std::vector<std::pair<int, int>> changed;
        ScreenArea area;
    } cases[] = {
        {{{0, 0}}, {0, 0, 1, 1}},
        {{{639, 399}}, {639, 399, 640, 400}},
        {{{100, 50}, {20, 300}, {500, 120}}, {20, 50, 501, 301}},
        {{{0, 200}, {639, 200}}, {0, 200, 640, 201}},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> after = before;
        for (const auto& [x, y] : c.changed) after[static_cast<size_t>(y * W + x)] ^= 1;
        EXPECT_EQ(c.area, host::changedArea(before.data(), after.data()))
            << c.changed.size() << " pixels from (" << c.changed[0].first << ", "
            << c.changed[0].second << ")";
    }
}

TEST(FrameScaling, APartScaledGivesThePixelsOfTheWholeAndOnlyItsOwn) {
    const std::vector<uint32_t> screen = pattern();
    const struct {
        const char* name;
        PictureRect picture;
        int drawableW, drawableH;
    } pictures[] = {
        {"scale 1", {0, 0, 640, 400}, 640, 400},
        {"scale 2", {0, 0, 1280, 800}, 1280, 800},
        {"scale 3 with bars", {30, 20, 1920, 1200}, 1980, 1240},
        {"4:3 at scale 1", {0, 0, 640, 480}, 640, 480},
        {"4:3 at scale 2 with bars", {100, 0, 1280, 960}, 1480, 960},
        {"shrunk below scale 1", {0, 5, 500, 312}, 500, 322},
    };
    const ScreenArea areas[] = {{0, 0, 640, 400}, {100, 100, 101, 101}, {37, 211, 333, 399}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        // Each window pixel of the picture shows the screen pixel under its centre.
        std::vector<uint32_t> whole(static_cast<size_t>(p.drawableW * p.drawableH), 0);
        host::scaleInto(screen.data(), p.picture, p.picture, whole.data(), p.drawableW);
        for (int y = 0; y < p.picture.h; y += 7)
            for (int x = 0; x < p.picture.w; x += 5) {
                const int sx = static_cast<int>((x + 0.5) * W / p.picture.w);
                const int sy = static_cast<int>((y + 0.5) * H / p.picture.h);
                ASSERT_EQ(
                    screen[static_cast<size_t>(sy * W + sx)],
                    whole[static_cast<size_t>((p.picture.y + y) * p.drawableW + p.picture.x + x)])
                    << "window pixel " << x << "," << y;
            }
        for (const ScreenArea& a : areas) {
            const PictureRect target = host::windowArea(p.picture, a);
            std::vector<uint32_t> part(whole.size(), 0);
            host::scaleInto(screen.data(), p.picture, target, part.data(), p.drawableW);
            for (int y = 0; y < p.drawableH; ++y)
                for (int x = 0; x < p.drawableW; ++x) {
                    const bool in = x >= target.x && x < target.x + target.w && y >= target.y &&
                                    y < target.y + target.h;
                    const size_t i = static_cast<size_t>(y * p.drawableW + x);
                    ASSERT_EQ(in ? whole[i] : 0u, part[i]) << "area from (" << a.x0 << ", " << a.y0
                                                           << "), window pixel " << x << "," << y;
                    // A window pixel outside the target shows a screen pixel outside the area.
                    if (!in && x >= p.picture.x && x < p.picture.x + p.picture.w &&
                        y >= p.picture.y && y < p.picture.y + p.picture.h) {
                        const int sx = static_cast<int>((x - p.picture.x + 0.5) * W / p.picture.w);
                        const int sy = static_cast<int>((y - p.picture.y + 0.5) * H / p.picture.h);
                        ASSERT_FALSE(sx >= a.x0 && sx < a.x1 && sy >= a.y0 && sy < a.y1)
                            << "window pixel " << x << "," << y << " left out";
                    }
                }
        }
    }
}

} // namespace
