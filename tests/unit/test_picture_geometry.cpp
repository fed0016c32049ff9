// The importer's geometry as a pure function: fit and fill over sources of every shape, the 4:3
// display shape, the gravity, empty sources, the shrink allowed on load and the resampling taps.
#include "geometry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using tool::Framing;
using tool::Gravity;

std::string describe(const tool::Framed& f) {
    char text[160];
    std::snprintf(text, sizeof text, "at %d,%d size %dx%d from %.2f,%.2f size %.2fx%.2f", f.x, f.y,
                  f.width, f.height, f.sourceX, f.sourceY, f.sourceWidth, f.sourceHeight);
    return text;
}

TEST(PictureGeometry, FramesEachShapeAsTheOptionsSay) {
    struct Case {
        int64_t width, height;
        tool::Geometry geometry;
        const char* expected;
    } cases[] = {
        // Fit, square pixels: the whole source, centred.
        {640, 400, {}, "at 0,0 size 640x400 from 0.00,0.00 size 640.00x400.00"},
        {300, 300, {}, "at 120,0 size 400x400 from 0.00,0.00 size 300.00x300.00"},
        {1000, 100, {}, "at 0,168 size 640x64 from 0.00,0.00 size 1000.00x100.00"},
        // 4:3: a source pixel's height takes 1/1.2 of a screen row, so a square is 480 x 400.
        {300,
         300,
         {Framing::Fit, Gravity::Center, true, false},
         "at 80,0 size 480x400 from 0.00,0.00 size 300.00x300.00"},
        {640,
         480,
         {Framing::Fit, Gravity::Center, true, false},
         "at 0,0 size 640x400 from 0.00,0.00 size 640.00x480.00"},
        {640,
         480,
         {Framing::Fit, Gravity::Center, true, true},
         "at 13,0 size 614x384 from 0.00,0.00 size 640.00x480.00"},
        // Fit with a gravity: against that side.
        {300,
         300,
         {Framing::Fit, Gravity::Left, false, false},
         "at 0,0 size 400x400 from 0.00,0.00 size 300.00x300.00"},
        {300,
         300,
         {Framing::Fit, Gravity::Right, false, false},
         "at 240,0 size 400x400 from 0.00,0.00 size 300.00x300.00"},
        {1000,
         100,
         {Framing::Fit, Gravity::Bottom, false, true},
         "at 0,320 size 640x64 from 0.00,0.00 size 1000.00x100.00"},
        // Fill: the middle by default, or the part the gravity names.
        {100,
         200,
         {Framing::Fill, Gravity::Center, false, false},
         "at 0,0 size 640x400 from 0.00,68.75 size 100.00x62.50"},
        {100,
         200,
         {Framing::Fill, Gravity::Top, false, false},
         "at 0,0 size 640x400 from 0.00,0.00 size 100.00x62.50"},
        {100,
         200,
         {Framing::Fill, Gravity::Bottom, false, false},
         "at 0,0 size 640x400 from 0.00,137.50 size 100.00x62.50"},
        {100,
         200,
         {Framing::Fill, Gravity::Left, false, false},
         "at 0,0 size 640x400 from 0.00,68.75 size 100.00x62.50"},
        {2000,
         100,
         {Framing::Fill, Gravity::Right, false, false},
         "at 0,0 size 640x400 from 1840.00,0.00 size 160.00x100.00"},
        {2000,
         100,
         {Framing::Fill, Gravity::Left, false, true},
         "at 0,0 size 640x384 from 0.00,0.00 size 166.67x100.00"},
        // Fill at 4:3: the kept part of a square is 1.2 times as tall as a 16:10 fill keeps.
        {800,
         800,
         {Framing::Fill, Gravity::Center, false, false},
         "at 0,0 size 640x400 from 0.00,150.00 size 800.00x500.00"},
        {800,
         800,
         {Framing::Fill, Gravity::Top, true, false},
         "at 0,0 size 640x400 from 0.00,0.00 size 800.00x600.00"},
        // The extremes: one pixel, and a line of two billion.
        {1, 1, {}, "at 120,0 size 400x400 from 0.00,0.00 size 1.00x1.00"},
        {2000000000, 1, {}, "at 0,199 size 640x1 from 0.00,0.00 size 2000000000.00x1.00"},
        {1,
         2000000000,
         {Framing::Fill, Gravity::Bottom, false, false},
         "at 0,0 size 640x400 from 0.00,1999999999.38 size 1.00x0.62"},
    };
    for (const Case& c : cases) {
        tool::Framed f;
        ASSERT_TRUE(tool::frame(c.width, c.height, c.geometry, f)) << c.width << "x" << c.height;
        EXPECT_EQ(describe(f), c.expected) << c.width << "x" << c.height;
    }
}

TEST(PictureGeometry, AnEmptySourceHasNoFrame) {
    const int64_t sizes[][2] = {{0, 0}, {0, 400}, {640, 0}, {-1, 5}, {5, -1}};
    for (const auto& s : sizes) {
        tool::Framed f;
        EXPECT_FALSE(tool::frame(s[0], s[1], {}, f)) << s[0] << "x" << s[1];
    }
}

TEST(PictureGeometry, LoadingShrinksOnlyWhatIsLargerThanFourTimesTheNeed) {
    tool::Framed f;
    ASSERT_TRUE(tool::frame(6400, 4000, {}, f));
    EXPECT_DOUBLE_EQ(tool::loadShrink(f, 4), 0.4);
    ASSERT_TRUE(tool::frame(640, 400, {}, f));
    EXPECT_DOUBLE_EQ(tool::loadShrink(f, 4), 1.0);
    // Fill keeps the narrow side's detail: a panorama is shrunk by its height.
    ASSERT_TRUE(tool::frame(40000, 4000, {Framing::Fill, Gravity::Center, false, false}, f));
    EXPECT_DOUBLE_EQ(tool::loadShrink(f, 4), 0.4);
}

TEST(PictureGeometry, TapsStayOnTheLineAndSumToOne) {
    struct Case {
        int count;
        double start, span;
        int length;
    } cases[] = {{640, 0, 6400, 6400}, {400, 68.75, 62.5, 200},
                 {5, 0, 1, 1},         {640, 1840, 160, 2000},
                 {3, 0, 3, 3},         {7, 0.5, 9.5, 10}};
    for (const Case& c : cases) {
        const std::vector<tool::Taps> taps = tool::tapsFor(c.count, c.start, c.span, c.length);
        ASSERT_EQ(taps.size(), static_cast<size_t>(c.count));
        for (const tool::Taps& t : taps) {
            EXPECT_GE(t.first, 0);
            EXPECT_LE(t.first + static_cast<int>(t.weights.size()), c.length);
            float sum = 0;
            for (float w : t.weights) sum += w;
            EXPECT_NEAR(sum, 1.0f, 1e-5f);
        }
    }
    // Three samples onto three: each its own sample whole.
    const std::vector<tool::Taps> same = tool::tapsFor(3, 0, 3, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(same[i].first, i);
        ASSERT_EQ(same[i].weights.size(), 1u);
        EXPECT_FLOAT_EQ(same[i].weights[0], 1.0f);
    }
}

} // namespace
