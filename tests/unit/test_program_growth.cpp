// Tests of the growth engine: the sine table's rows, the turtle's steps and headings, segment
// lengths, straight strands in VRAM, the random draws' order, the retrace waits, drawing nothing
// in a negative colour, and the pen's 16-bit wrap.
#include "program_test.h"

#include <cmath>

#include "hair/growth.h"
#include "hair/growth_settings.h"
#include "hair/hair_table.h"
#include "pc98/dos_crt.h"
#include "pc98/pace.h"
#include "pc98/timing.h"
#include "pc98/video.h"
#include "platform/lio.h"

namespace {

using namespace programtest;

// A machine with the program loaded and the LIO ready to draw on the whole screen.
class ProgramGrowth : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_EQ(1, lioInstall());
        lioScreen(3, 0, 0, 1);
    }
    // The number of trace lines starting with prefix, folded repeats counted.
    int traced(const std::string& prefix) {
        int count = 0;
        for (const std::string& line : trace()) {
            if (line.rfind(prefix, 0) != 0) continue;
            const size_t fold = line.rfind(" [x");
            count += fold == std::string::npos ? 1 : std::stoi(line.substr(fold + 3));
        }
        return count;
    }
    static void plant(int index, int x, int y, int length, int angle) {
        hairTable[index] = {static_cast<int16_t>(x),      static_cast<int16_t>(y),    0, 0,
                            static_cast<int16_t>(length), static_cast<int16_t>(angle)};
    }
    static void settings(int curl, int hairColor, int speed) {
        growthSettings.curl = static_cast<int16_t>(curl);
        growthSettings.hairColor = static_cast<int16_t>(hairColor);
        growthSettings.speed = static_cast<int16_t>(speed);
    }
    static int litPixels() {
        int lit = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 640; ++x)
                lit += pc98::video::pixel(pc98::video::page(0), x, y) != 0;
        return lit;
    }
};

TEST(SineTable, TellingRowsRoundExactHalvesUp) {
    const struct {
        int k, entry;
    } rows[] = {{0, 0},      {30, 64},   {90, 127}, {150, 64}, {180, 0},   {210, -63},
                {270, -127}, {330, -63}, {359, -2}, {390, 64}, {449, 127}, {450, 127}};
    for (const auto& r : rows) EXPECT_EQ(r.entry, sineTable[r.k]) << "entry " << r.k;
}

TEST(SineTable, EveryEntryIsTheNearestIntegerOf127Sine) {
    // Where 127 sin k is a half-integer (sine +-1/2) the half rounds up; everywhere else long
    // double decides the rounding without doubt.
    const long double pi = 3.14159265358979323846264338327950288L;
    for (int k = 0; k < sineTableSize; ++k) {
        const long double v = 127 * std::sin(static_cast<long double>(k % 360) * pi / 180);
        const long double lifted = v + 0.5L;
        const long double below = std::floor(lifted);
        int expected = static_cast<int>(below);
        if (std::fabs(lifted - std::round(lifted)) < 1e-9L)
            expected = static_cast<int>(std::round(lifted));
        EXPECT_EQ(expected, sineTable[k])
            << "entry " << k << " (127 sin = " << static_cast<double>(v) << ")";
    }
}

TEST_F(ProgramGrowth, ForwardRoundsEachAxisToTheNearestPixel) {
    const struct {
        int n, heading, dx, dy;
    } cases[] = {{3, 45, 2, 2},        {2, 120, -1, 2},        {5, 200, -5, -2}, {1, 60, 1, 1},
                 {1, 61, 0, 1},        {1, 120, 0, 1},         {1, 121, -1, 1},  {-100, 90, 0, -99},
                 {32767, 0, 32511, 0}, {-32768, 180, 32512, 0}};
    for (const auto& c : cases) {
        turtleMoveTo(100, 100);
        turtleSetHeading(static_cast<int16_t>(c.heading));
        turtleForward(static_cast<int16_t>(c.n), -1);
        EXPECT_EQ(static_cast<int16_t>(100 + c.dx), turtle.x) << "n " << c.n << " at " << c.heading;
        // A positive sine moves the pen up the screen.
        EXPECT_EQ(static_cast<int16_t>(100 - c.dy), turtle.y) << "n " << c.n << " at " << c.heading;
    }
}

TEST_F(ProgramGrowth, HeadingsAreBroughtIntoZeroTo359) {
    const struct {
        int from, turn, heading;
    } cases[] = {{-90, 0, 270},  {370, 0, 10},    {-400, 0, 320}, {32767, 0, 7}, {-32768, 0, 352},
                 {0, -594, 126}, {359, 594, 233}, {0, -360, 0},   {180, 180, 0}, {10, -11, 359}};
    for (const auto& c : cases) {
        turtleSetHeading(static_cast<int16_t>(c.from));
        turtleTurn(static_cast<int16_t>(c.turn));
        EXPECT_EQ(c.heading, turtle.heading) << "heading " << c.from << " turned by " << c.turn;
    }
}

TEST_F(ProgramGrowth, SegmentLengthDividesTowardZero) {
    // Straight strands along 0 degrees: 20 segments of length / 20 + 1 units, one pixel each.
    const struct {
        int length, units;
    } cases[] = {{-20, 0}, {-40, -1}, {19, 1}, {20, 2}, {-19, 1}, {-39, 0}, {39, 2}, {-59, -1}};
    settings(0, -1, 0);
    for (size_t i = 0; i < std::size(cases); ++i)
        plant(static_cast<int>(i), 300, static_cast<int>(i), cases[i].length, 0);
    hairCount = static_cast<int16_t>(std::size(cases));
    growPass();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(300 + 20 * cases[i].units, hairTable[i].tipX) << "length " << cases[i].length;
        EXPECT_EQ(static_cast<int16_t>(i), hairTable[i].tipY) << "length " << cases[i].length;
    }
}

TEST_F(ProgramGrowth, CurlZeroDrawsAStraightStrandOfTwentySegments) {
    // Straight up: 60 / 20 + 1 = 4 units a segment, so the tip ends 80 pixels above the root.
    settings(0, 15, 0);
    plant(0, 100, 200, 60, 90);
    hairCount = 1;
    growPass();
    EXPECT_EQ(100, hairTable[0].tipX);
    EXPECT_EQ(120, hairTable[0].tipY);
    for (int y = 110; y <= 210; ++y)
        for (int x = 98; x <= 102; ++x)
            EXPECT_EQ(x == 100 && y >= 120 && y <= 200 ? 15 : 0,
                      pc98::video::pixel(pc98::video::page(0), x, y))
                << "pixel " << x << "," << y;
    EXPECT_EQ(81, litPixels());
    EXPECT_EQ(20, traced("LIO GLINE"));
}

TEST_F(ProgramGrowth, CurlZeroAtThirtyDegreesEndsWhereTheTableSays) {
    // cos 30 is entry 120 = 110, sin 30 is 64: 4 units give dx (440 + 64) >> 7 = 3, dy 2.
    settings(0, 9, 0);
    plant(0, 100, 200, 79, 30);
    hairCount = 1;
    growPass();
    EXPECT_EQ(160, hairTable[0].tipX);
    EXPECT_EQ(160, hairTable[0].tipY);
    const pc98::video::Page& page = pc98::video::page(0);
    for (int i = 0; i <= 20; ++i)
        EXPECT_EQ(9, pc98::video::pixel(page, 100 + 3 * i, 200 - 2 * i)) << "segment end " << i;
    // Each segment of 3 by 2 lights 4 pixels, the first shared with the segment before.
    EXPECT_EQ(61, litPixels());
}

TEST_F(ProgramGrowth, OneDrawPerHairPerStepInTableOrder) {
    // curl 30 turns by multiples of 90 degrees: every one-unit segment moves one pixel right
    // (factor 0), up (1), left (2 or -2) or down (-1).
    settings(30, 3, 0);
    constexpr int hairs = 3;
    for (int h = 0; h < hairs; ++h) plant(h, 100 + 100 * h, 100, 0, 0);
    hairCount = hairs;
    pc98::crtSrand(77);
    int draws[20][hairs];
    for (auto& step : draws)
        for (int& d : step) d = pc98::crtRand();
    const int after = pc98::crtRand();
    pc98::crtSrand(77);
    growPass();
    EXPECT_EQ(after, pc98::crtRand()) << "exactly 20 draws per hair";
    for (int h = 0; h < hairs; ++h) {
        int x = 100 + 100 * h, y = 100;
        for (auto& step : draws) {
            switch (step[h] % 5) {
            case 2: ++x; break;
            case 3: --y; break;
            case 1: ++y; break;
            default: --x; break;
            }
        }
        EXPECT_EQ(x, hairTable[h].tipX) << "hair " << h;
        EXPECT_EQ(y, hairTable[h].tipY) << "hair " << h;
    }
}

TEST_F(ProgramGrowth, WaitsSpeedRetracesAfterEachStep) {
    using pc98::timing::frameNs;
    using pc98::timing::retraceStartNs;
    const struct {
        int hairs, speed;
        uint64_t endsAt; // virtual time after the pass, from 0
    } cases[] = {{1, 3, retraceStartNs + 59 * frameNs},
                 {2, 1, retraceStartNs + 19 * frameNs},
                 {1, 0, 0},
                 {1, -4, 0},
                 {0, 50, 0}};
    for (const auto& c : cases) {
        switchOn(config);
        ASSERT_EQ(1, lioInstall());
        lioScreen(3, 0, 0, 1);
        settings(5, 2, c.speed);
        plant(0, 320, 200, 50, 45);
        plant(1, 20, 20, 50, 135);
        hairCount = static_cast<int16_t>(c.hairs);
        host.time = 0;
        growPass();
        EXPECT_EQ(c.endsAt, host.time) << c.hairs << " hairs, speed " << c.speed;
        EXPECT_EQ(c.speed > 0 && c.hairs > 0 ? 20 * c.speed : 0, traced("vsync"))
            << c.hairs << " hairs, speed " << c.speed;
        EXPECT_EQ(20 * c.hairs, traced("LIO GLINE")) << c.hairs << " hairs, speed " << c.speed;
    }
}

TEST_F(ProgramGrowth, NegativeColourMovesTheTipsAndWaitsWithoutDrawing) {
    settings(0, -1, 2);
    plant(0, 100, 100, 40, 0);
    hairCount = 1;
    host.time = 0;
    growPass();
    EXPECT_EQ(160, hairTable[0].tipX);
    EXPECT_EQ(100, hairTable[0].tipY);
    EXPECT_EQ(0, litPixels());
    EXPECT_EQ(0, traced("LIO GLINE"));
    EXPECT_EQ(40, traced("vsync"));
}

TEST_F(ProgramGrowth, NegativeLengthGrowsAwayFromTheAngle) {
    settings(0, 4, 0);
    plant(0, 300, 200, -100, 90); // -100 / 20 + 1 = -4 units: downwards
    hairCount = 1;
    growPass();
    EXPECT_EQ(300, hairTable[0].tipX);
    EXPECT_EQ(280, hairTable[0].tipY);
    EXPECT_EQ(4, pc98::video::pixel(pc98::video::page(0), 300, 279));
    EXPECT_EQ(0, pc98::video::pixel(pc98::video::page(0), 300, 199));
}

TEST_F(ProgramGrowth, PenPositionWrapsInSixteenBits) {
    turtleMoveTo(32767, -32768);
    turtleSetHeading(45);
    turtleForward(3, -1);
    EXPECT_EQ(-32767, turtle.x);
    EXPECT_EQ(32766, turtle.y);
    // A root near the edge: the strand runs off the screen and the tip keeps counting.
    settings(0, 1, 0);
    plant(0, 630, 10, 200, 0);
    hairCount = 1;
    growPass();
    EXPECT_EQ(630 + 20 * 11, hairTable[0].tipX);
    EXPECT_EQ(1, pc98::video::pixel(pc98::video::page(0), 639, 10));
}

TEST_F(ProgramGrowth, EveryPassStartsAgainFromTheRoots) {
    settings(0, 6, 0);
    plant(0, 50, 50, 20, 0);
    hairCount = 1;
    growPass();
    growPass();
    EXPECT_EQ(90, hairTable[0].tipX);
    EXPECT_EQ(50, hairTable[0].tipY);
}

} // namespace

namespace {

// At speed 0 a pass lasts what its drawing took on the PC-9801: one LIO call for each segment and
// each pixel of it. The segments of 500 straight hairs are worked out here in floating point, so
// a segment whose end the 127-scaled table rounds the other way may count a pixel more or less.
TEST_F(ProgramGrowth, AtSpeedZeroAPassOf500HairsLastsWhatItsLinesCostAtThePc98Pace) {
    config.traceStream = nullptr; // untraced, lines take the LIO's fast path, as in a real run
    for (const pc98::Pace pace : {pc98::Pace::PC98, pc98::Pace::Off}) {
        config.pace = pace;
        switchOn(config);
        ASSERT_EQ(1, lioInstall());
        lioScreen(3, 0, 0, 1);
        const pc98::pace::CostTable& c = pc98::pace::pc98Costs;
        double expected = 0;
        for (int i = 0; i < 500; ++i) {
            const int length = 40 + i * 29 % 100, angle = i * 71 % 360;
            plant(i, 150 + i * 37 % 340, 145 + i * 53 % 111, length, angle);
            const double n = length / 20 + 1, radians = angle * M_PI / 180;
            const double dx = std::round(n * std::cos(radians));
            const double dy = std::round(n * std::sin(radians));
            expected += 20 * (c.lioCall + (std::max(std::fabs(dx), std::fabs(dy)) + 1) *
                                              static_cast<double>(c.lioLinePixel));
        }
        hairCount = 500;
        settings(0, 15, 0);
        const uint64_t start = pc98::timing::now();
        const int frames = host.frames;
        growPass();
        const double took = static_cast<double>(pc98::timing::now() - start);
        if (pace == pc98::Pace::Off) {
            EXPECT_EQ(0, took) << "the instant machine";
            EXPECT_EQ(frames, host.frames) << "the instant machine";
            continue;
        }
        EXPECT_NEAR(expected, took, expected * 0.02);
        const double frameNs = static_cast<double>(pc98::timing::frameNs);
        EXPECT_GE(host.frames - frames, static_cast<int>(took / frameNs))
            << "the strands are shown as they grow, a frame at every retrace";
    }
}

} // namespace
