// The window's geometry: the picture's place at whole-number scales, centred with bars in a larger
// window, the 4:3 shape, a HiDPI drawable twice the window's size; window points over the
// picture's first and last pixels and just beside them in the bars, and pixels back to points.
#include "host/window_support/window_geometry.h"

#include <gtest/gtest.h>

#include <ostream>

namespace host {
std::ostream& operator<<(std::ostream& out, const PictureRect& r) {
    return out << r.w << "x" << r.h << " at " << r.x << "," << r.y;
}
} // namespace host

namespace {

using host::Aspect;
using host::PictureRect;

struct Point {
    int windowX, windowY; // a window point
    int x, y;             // the screen pixel under it
    bool inside;
};

struct Case {
    const char* name;
    int windowW, windowH, drawableW, drawableH;
    Aspect aspect;
    PictureRect picture;
    std::vector<Point> points;
    bool fill = false; // --fill: the picture fills the drawable, shape kept
};

TEST(WindowGeometry, ThePictureAndThePointsOverIt) {
    const Case cases[] = {
        {"scale 1",
         640,
         400,
         640,
         400,
         Aspect::Square,
         {0, 0, 640, 400},
         {{0, 0, 0, 0, true}, {639, 399, 639, 399, true}, {320, 200, 320, 200, true}}},
        {"scale 2",
         1280,
         800,
         1280,
         800,
         Aspect::Square,
         {0, 0, 1280, 800},
         {{0, 0, 0, 0, true}, {1, 1, 0, 0, true}, {2, 3, 1, 1, true}, {1279, 799, 639, 399, true}}},
        {"scale 3",
         1920,
         1200,
         1920,
         1200,
         Aspect::Square,
         {0, 0, 1920, 1200},
         {{2, 2, 0, 0, true}, {3, 3, 1, 1, true}, {1919, 1199, 639, 399, true}}},
        {"scale 2 with bars on all sides",
         1400,
         1000,
         1400,
         1000,
         Aspect::Square,
         {60, 100, 1280, 800},
         {{60, 100, 0, 0, true},
          {59, 100, -1, 0, false},
          {60, 99, 0, -1, false},
          {1339, 899, 639, 399, true},
          {1340, 899, 640, 399, false},
          {1339, 900, 639, 400, false},
          {0, 0, -30, -50, false}}},
        {"fullscreen 1920 x 1080: scale 2, pillarboxed",
         1920,
         1080,
         1920,
         1080,
         Aspect::Square,
         {320, 140, 1280, 800},
         {{320, 140, 0, 0, true}, {319, 500, -1, 180, false}, {1600, 500, 640, 180, false}}},
        {"4:3 at scale 1",
         640,
         480,
         640,
         480,
         Aspect::FourThree,
         {0, 0, 640, 480},
         {{0, 0, 0, 0, true}, {0, 1, 0, 1, true}, {0, 2, 0, 2, true}, {639, 479, 639, 399, true}}},
        {"4:3 at scale 2 with bars",
         1400,
         1000,
         1400,
         1000,
         Aspect::FourThree,
         {60, 20, 1280, 960},
         {{60, 20, 0, 0, true},
          {60, 19, 0, -1, false},
          {1339, 979, 639, 399, true},
          {1339, 980, 639, 400, false}}},
        {"HiDPI ratio 2",
         640,
         400,
         1280,
         800,
         Aspect::Square,
         {0, 0, 1280, 800},
         {{0, 0, 0, 0, true}, {1, 1, 1, 1, true}, {639, 399, 639, 399, true}}},
        {"HiDPI ratio 2 with bars",
         700,
         500,
         1400,
         1000,
         Aspect::Square,
         {60, 100, 1280, 800},
         {{30, 50, 0, 0, true},
          {29, 50, -1, 0, false},
          {30, 49, 0, -1, false},
          {669, 449, 639, 399, true},
          {670, 449, 640, 399, false}}},
        {"smaller than scale 1: shrunk, shape kept",
         320,
         300,
         320,
         300,
         Aspect::Square,
         {0, 50, 320, 200},
         // A point covers two pixels; its centre is over the second.
         {{0, 50, 1, 1, true}, {319, 249, 639, 399, true}, {0, 49, 1, -1, false}}},
        {"scale 1 in a window 1.5 times as large, filling",
         960,
         600,
         960,
         600,
         Aspect::Square,
         {0, 0, 960, 600},
         {{0, 0, 0, 0, true}, {2, 2, 1, 1, true}, {959, 599, 639, 399, true}},
         true},
        {"fill at a whole-number scale: that scale",
         1280,
         800,
         1280,
         800,
         Aspect::Square,
         {0, 0, 1280, 800},
         {{1, 1, 0, 0, true}, {2, 3, 1, 1, true}},
         true},
        {"fill 1920 x 1080: 2.7 times, pillarboxed",
         1920,
         1080,
         1920,
         1080,
         Aspect::Square,
         {96, 0, 1728, 1080},
         {{96, 0, 0, 0, true},
          {95, 0, -1, 0, false},
          {960, 540, 320, 200, true},
          {1823, 1079, 639, 399, true},
          {1824, 500, 640, 185, false}},
         true},
        {"4:3 fill 1920 x 1080: 2.25 times, pillarboxed",
         1920,
         1080,
         1920,
         1080,
         Aspect::FourThree,
         {240, 0, 1440, 1080},
         {{240, 0, 0, 0, true},
          {239, 0, -1, 0, false},
          {240, 3, 0, 1, true},
          {1679, 1079, 639, 399, true},
          {1680, 0, 640, 0, false}},
         true},
        {"4:3 fill on a tall screen: letterboxed",
         1000,
         1000,
         1000,
         1000,
         Aspect::FourThree,
         {0, 125, 1000, 750},
         {{0, 125, 0, 0, true},
          {0, 124, 0, -1, false},
          {999, 874, 639, 399, true},
          {999, 875, 639, 400, false}},
         true},
        {"fill with HiDPI ratio 2",
         960,
         540,
         1920,
         1080,
         Aspect::Square,
         {96, 0, 1728, 1080},
         {{48, 0, 0, 0, true}, {47, 0, -1, 0, false}, {911, 539, 639, 399, true}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const host::WindowGeometry g =
            host::windowGeometry(c.windowW, c.windowH, c.drawableW, c.drawableH, c.aspect, c.fill);
        EXPECT_EQ(g.picture, c.picture);
        for (const Point& p : c.points) {
            const host::ScreenPoint at = host::screenPointAt(g, p.windowX, p.windowY);
            EXPECT_TRUE(at.x == p.x && at.y == p.y && at.inside == p.inside)
                << "window point " << p.windowX << "," << p.windowY << " gave pixel " << at.x << ","
                << at.y << (at.inside ? " inside" : " outside") << ", expected " << p.x << ","
                << p.y << (p.inside ? " inside" : " outside");
        }
        // A pixel's window point lies over that pixel, for the corners and the centre (unless the
        // picture is shrunk, with several pixels under one point).
        if (g.picture.w < pc98::screenWidth) continue;
        for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 399}, {639, 399}, {320, 200}}) {
            int windowX = 0;
            int windowY = 0;
            host::windowPointOf(g, x, y, windowX, windowY);
            const host::ScreenPoint back = host::screenPointAt(g, windowX, windowY);
            EXPECT_TRUE(back.inside && back.x == x && back.y == y)
                << "pixel " << x << "," << y << " went to window point " << windowX << ","
                << windowY << ", which is over pixel " << back.x << "," << back.y;
        }
    }
}

TEST(WindowGeometry, TheStartingScaleIsTheOneAskedForReducedToFitTheDesktop) {
    const struct {
        int asked, usableW, usableH;
        Aspect aspect;
        int scale;
    } cases[] = {
        {0, 1920, 1050, Aspect::Square, 2}, // the default: the largest that fits
        {0, 3840, 2130, Aspect::Square, 5},
        {0, 1024, 740, Aspect::Square, 1},
        {1, 1920, 1050, Aspect::Square, 1},
        {5, 1920, 1050, Aspect::Square, 2}, // 3 would be 1200 rows tall
        {3, 1920, 1200, Aspect::Square, 3}, // exactly the desktop
        {5, 3840, 2130, Aspect::Square, 5},
        {5, 3840, 2130, Aspect::FourThree, 4}, // 4:3 is 480 rows a scale
        {3, 1920, 1050, Aspect::FourThree, 2},
        {2, 1920, 900, Aspect::FourThree, 1},
        {3, 800, 600, Aspect::Square, 1},   // a small screen
        {2, 1200, 2000, Aspect::Square, 1}, // too narrow for 2
        {4, 320, 200, Aspect::Square, 1},   // never below 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::fittingScale(c.asked, c.usableW, c.usableH, c.aspect), c.scale)
            << "--scale " << c.asked << " on " << c.usableW << " x " << c.usableH
            << (c.aspect == Aspect::FourThree ? " at 4:3" : "");
}

// The default scale with the legend under the picture (48 rows at scale 1): the largest whose
// window fits the usable area, counted in pixels, each point of a HiDPI desktop two of them.
TEST(WindowGeometry, TheDefaultScaleIsTheLargestWhoseWindowWithItsLegendFitsTheDesktop) {
    const struct {
        const char* desktop;
        int usableW, usableH; // in points
        double pixelsPerPoint;
        int legend;
        int scale, windowW, windowH;
    } cases[] = {
        {"1920 x 1080", 1920, 1080, 1.0, 48, 2, 1280, 896},
        {"1920 x 1080 less a panel", 1920, 1050, 1.0, 48, 2, 1280, 896},
        {"1920 x 1080 without the legend", 1920, 1080, 1.0, 0, 2, 1280, 800},
        {"3840 x 2160 at 200 %", 1920, 1080, 2.0, 48, 4, 1280, 896},
        {"3840 x 2160 at 150 %", 2560, 1440, 1.5, 48, 4, 1707, 1195},
        {"3840 x 2160 at 100 %", 3840, 2160, 1.0, 48, 4, 2560, 1792},
        {"800 x 600", 800, 600, 1.0, 48, 1, 640, 448},
        {"640 x 400, too small even at 1", 640, 400, 1.0, 48, 1, 640, 448},
    };
    for (const auto& c : cases) {
        const int scale =
            host::fittingScale(0, c.usableW, c.usableH, Aspect::Square, c.legend, c.pixelsPerPoint);
        int w = 0;
        int h = 0;
        host::windowSizeFor(scale, Aspect::Square, c.legend, c.pixelsPerPoint, w, h);
        EXPECT_TRUE(scale == c.scale && w == c.windowW && h == c.windowH)
            << c.desktop << ": scale " << scale << ", window " << w << " x " << h
            << " points; expected scale " << c.scale << ", " << c.windowW << " x " << c.windowH;
    }
}

// The legend lies under the picture at the picture's scale, the two centred together; whole
// steps, or any size with fill.
TEST(WindowGeometry, TheLegendLiesUnderThePictureAtItsScale) {
    const struct {
        const char* name;
        int drawableW, drawableH;
        bool fill;
        host::PictureRect picture, legend;
    } cases[] = {
        {"scale 2 exactly", 1280, 896, false, {0, 0, 1280, 800}, {0, 800, 1280, 96}},
        {"scale 2 in a larger window",
         1500,
         1000,
         false,
         {110, 52, 1280, 800},
         {110, 852, 1280, 96}},
        {"filled", 1500, 1000, true, {36, 0, 1428, 892}, {36, 892, 1428, 107}},
        {"scale 1 in a window too small", 600, 420, false, {0, 0, 600, 375}, {0, 375, 600, 45}},
    };
    for (const auto& c : cases) {
        const host::WindowGeometry g = host::windowGeometry(
            c.drawableW, c.drawableH, c.drawableW, c.drawableH, Aspect::Square, c.fill, 48);
        EXPECT_EQ(g.picture, c.picture) << c.name << ": the picture";
        EXPECT_EQ(g.legend, c.legend) << c.name << ": the legend";
        // A press on the legend is not on the picture.
        EXPECT_FALSE(host::screenPointAt(g, g.legend.x + 1, g.legend.y + 1).inside) << c.name;
    }
}

TEST(WindowGeometry, AWindowWithoutAreaHasNoPointOnThePicture) {
    const host::WindowGeometry g = host::windowGeometry(0, 0, 0, 0, Aspect::Square);
    EXPECT_FALSE(host::screenPointAt(g, 0, 0).inside);
}

} // namespace
