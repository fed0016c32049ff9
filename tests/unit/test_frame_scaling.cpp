// Tests of the window's own drawing: the changed area of two frames, and scaling of a part of the
// screen, which must give the same pixels as scaling the whole screen; the sharp-bilinear filter
// gives every row the same height at 4:3 and is nearest at whole-number scales.
#include "host/window_support/frame_scaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using host::Filter;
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

// The screen black but for one white row (or column) `at`.
std::vector<uint32_t> lineOnBlack(bool row, int at) {
    std::vector<uint32_t> screen(W * H, 0);
    for (int i = 0; i < (row ? W : H); ++i)
        screen[static_cast<size_t>(row ? at * W + i : i * W + at)] = 0xffffff;
    return screen;
}

// How many window pixels' worth of each screen row (or column) a line across the picture shows:
// the white a white line leaves, summed along it.
std::vector<double> covered(const PictureRect& picture, bool rows, Filter filter) {
    const int n = rows ? H : W;
    std::vector<double> cover(static_cast<size_t>(n));
    const PictureRect line =
        rows ? PictureRect{0, 0, 1, picture.h} : PictureRect{0, 0, picture.w, 1};
    std::vector<uint32_t> pixels(static_cast<size_t>(picture.w * picture.h));
    for (int at = 0; at < n; ++at) {
        host::scaleInto(lineOnBlack(rows, at).data(), picture, line, pixels.data(), picture.w,
                        filter);
        double sum = 0;
        for (int i = 0; i < (rows ? picture.h : picture.w); ++i)
            sum += (pixels[static_cast<size_t>(rows ? i * picture.w : i)] & 0xff) / 255.0;
        cover[static_cast<size_t>(at)] = sum;
    }
    return cover;
}

TEST(FrameScaling, SharpBilinearGivesEveryRowTheSameHeightAt4To3) {
    const struct {
        const char* name;
        PictureRect picture;
        Filter filter;
        bool even; // every row covers the same height within a blended row
    } cases[] = {
        {"4:3 at scale 2, sharp", {0, 0, 1280, 960}, Filter::Sharp, true},
        {"4:3 at scale 3, sharp", {0, 0, 1920, 1440}, Filter::Sharp, true},
        {"4:3 filling 1920 x 1080, sharp", {0, 0, 1440, 1080}, Filter::Sharp, true},
        {"4:3 at scale 2, nearest: rows 2 and 3 tall", {0, 0, 1280, 960}, Filter::Nearest, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> cover = covered(c.picture, true, c.filter);
        const double height = static_cast<double>(c.picture.h) / H;
        double least = height, most = height;
        for (double v : cover) {
            least = std::min(least, v);
            most = std::max(most, v);
        }
        EXPECT_EQ(c.even, most - least < 0.5) << "rows from " << least << " to " << most;
        // The picture's height is shared out: no row lost, none counted twice.
        double total = 0;
        for (double v : cover) total += v;
        EXPECT_NEAR(total, c.picture.h, 2.0);
    }
}

TEST(FrameScaling, SharpIsNearestAtWholeScalesAndLinearBlendsThere) {
    const std::vector<uint32_t> screen = pattern();
    const struct {
        const char* name;
        PictureRect picture;
        Filter filter;
        bool asNearest;
    } cases[] = {
        {"scale 1, sharp", {0, 0, 640, 400}, Filter::Sharp, true},
        {"scale 2, sharp", {0, 0, 1280, 800}, Filter::Sharp, true},
        {"scale 3, sharp", {0, 0, 1920, 1200}, Filter::Sharp, true},
        {"scale 2, linear", {0, 0, 1280, 800}, Filter::Linear, false},
        {"4:3 at scale 2, sharp", {0, 0, 1280, 960}, Filter::Sharp, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> nearest(static_cast<size_t>(c.picture.w * c.picture.h));
        std::vector<uint32_t> filtered(nearest.size());
        host::scaleInto(screen.data(), c.picture, c.picture, nearest.data(), c.picture.w);
        host::scaleInto(screen.data(), c.picture, c.picture, filtered.data(), c.picture.w,
                        c.filter);
        EXPECT_EQ(c.asNearest, nearest == filtered);
    }
    // At 4:3 the columns stay sharp: each screen column covers exactly two window columns.
    for (double v : covered({0, 0, 1280, 960}, false, Filter::Sharp)) ASSERT_DOUBLE_EQ(v, 2.0);
}

TEST(FrameScaling, TheWindowAreaOfABlendingFilterHoldsEveryPixelAChangeReaches) {
    const std::vector<uint32_t> screen = pattern();
    const struct {
        const char* name;
        PictureRect picture;
        int drawableW, drawableH;
        Filter filter;
    } pictures[] = {
        {"4:3 at scale 2, sharp", {100, 0, 1280, 960}, 1480, 960, Filter::Sharp},
        {"filling 1920 x 1080, sharp", {96, 0, 1728, 1080}, 1920, 1080, Filter::Sharp},
        {"4:3 filling 1920 x 1080, linear", {240, 0, 1440, 1080}, 1920, 1080, Filter::Linear},
        {"shrunk, sharp", {0, 5, 500, 312}, 500, 322, Filter::Sharp},
    };
    const ScreenArea areas[] = {{0, 0, 640, 400}, {100, 100, 101, 101}, {37, 211, 333, 399}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        const size_t size = static_cast<size_t>(p.drawableW * p.drawableH);
        std::vector<uint32_t> whole(size, 0);
        host::scaleInto(screen.data(), p.picture, p.picture, whole.data(), p.drawableW, p.filter);
        for (const ScreenArea& a : areas) {
            std::vector<uint32_t> changed = screen;
            for (int y = a.y0; y < a.y1; ++y)
                for (int x = a.x0; x < a.x1; ++x)
                    changed[static_cast<size_t>(y * W + x)] ^= 0x808080;
            std::vector<uint32_t> after(size, 0);
            host::scaleInto(changed.data(), p.picture, p.picture, after.data(), p.drawableW,
                            p.filter);
            const PictureRect target = host::windowArea(p.picture, a, p.filter);
            std::vector<uint32_t> part(size, 0);
            host::scaleInto(changed.data(), p.picture, target, part.data(), p.drawableW, p.filter);
            for (int y = 0; y < p.drawableH; ++y)
                for (int x = 0; x < p.drawableW; ++x) {
                    const bool in = x >= target.x && x < target.x + target.w && y >= target.y &&
                                    y < target.y + target.h;
                    const size_t i = static_cast<size_t>(y * p.drawableW + x);
                    ASSERT_EQ(in ? after[i] : 0u, part[i]) << "area from (" << a.x0 << ", " << a.y0
                                                           << "), window pixel " << x << "," << y;
                    ASSERT_TRUE(in || whole[i] == after[i])
                        << "area from (" << a.x0 << ", " << a.y0 << "): window pixel " << x << ","
                        << y << " changed outside the area drawn";
                }
        }
    }
}

} // namespace
