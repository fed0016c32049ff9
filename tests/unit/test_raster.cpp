// Tests of the clipped rasterizer: lines against a brute-force walk of the whole unclipped line,
// box outlines and filled boxes against the pixel sets they must cover, the cost of lines that
// lie far off the clip rectangle, and lines written straight into a page against setPixel.
#include "pc98/raster.h"
#include "pc98/video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using pc98::raster::Rect;

struct Pt {
    int x, y;
    bool operator==(const Pt&) const = default;
    bool operator<(const Pt& o) const { return y != o.y ? y < o.y : x < o.x; }
};

void collect(int x, int y, void* ctx) {
    static_cast<std::vector<Pt>*>(ctx)->push_back({x, y});
}

bool inside(const Rect& c, int64_t x, int64_t y) {
    return x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
}

int64_t floorDiv(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Every step of the unclipped line by the major-axis rule, keeping those inside the clip.
std::vector<Pt> referenceLine(int x1, int y1, int x2, int y2, const Rect& clip) {
    int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
    int64_t adx = std::abs(dx), ady = std::abs(dy);
    int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    int64_t n = std::max(adx, ady);
    std::vector<Pt> out;
    for (int64_t i = 0; i <= n; ++i) {
        int64_t x = x1, y = y1;
        if (n == 0) {
        } else if (adx >= ady) {
            x += sx * i;
            y += sy * floorDiv(2 * i * ady + adx, 2 * adx);
        } else {
            y += sy * i;
            x += sx * floorDiv(2 * i * adx + ady, 2 * ady);
        }
        if (inside(clip, x, y)) out.push_back({static_cast<int>(x), static_cast<int>(y)});
    }
    return out;
}

std::vector<Pt> drawnLine(int x1, int y1, int x2, int y2, const Rect& clip) {
    std::vector<Pt> out;
    pc98::raster::line(x1, y1, x2, y2, clip, collect, &out);
    return out;
}

std::string show(const std::vector<Pt>& v, size_t from) {
    std::ostringstream s;
    for (size_t i = from; i < v.size() && i < from + 6; ++i)
        s << " (" << v[i].x << "," << v[i].y << ")";
    return s.str();
}

// Same pixels in the same order; otherwise where they part.
testing::AssertionResult sameSequence(const std::vector<Pt>& expected, const std::vector<Pt>& got) {
    if (expected == got) return testing::AssertionSuccess();
    size_t i = 0;
    while (i < expected.size() && i < got.size() && expected[i] == got[i]) ++i;
    return testing::AssertionFailure()
           << "expected " << expected.size() << " pixels, got " << got.size() << "; from pixel "
           << i << " expected" << show(expected, i) << " got" << show(got, i);
}

// The same set of pixels, each drawn once.
testing::AssertionResult sameSet(std::vector<Pt> expected, std::vector<Pt> got) {
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    auto twice = std::adjacent_find(got.begin(), got.end());
    if (twice != got.end())
        return testing::AssertionFailure() << "(" << twice->x << "," << twice->y << ") drawn twice";
    if (expected == got) return testing::AssertionSuccess();
    std::vector<Pt> missing, extra;
    std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(),
                        std::back_inserter(missing));
    std::set_difference(got.begin(), got.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    return testing::AssertionFailure() << missing.size() << " missing:" << show(missing, 0) << "; "
                                       << extra.size() << " extra:" << show(extra, 0);
}

constexpr Rect screen{0, 0, 639, 399};
constexpr Rect small{100, 50, 199, 149};

struct LineCase {
    int x1, y1, x2, y2;
    Rect clip;
};

const LineCase lineCases[] = {
    {0, 0, 639, 399, screen},             // corner to corner
    {639, 399, 0, 0, screen},             // reversed
    {639, 0, 0, 399, screen},             // the other diagonal
    {-32768, -32768, 32767, 100, screen}, // far-off ends, shallow
    {32767, 100, -32768, -32768, screen}, // reversed
    {-32768, 32767, 32767, -32768, screen},
    {-32768, -32767, 32767, 32766, screen},
    {300, -32768, 310, 32767, screen}, // steep
    {-32768, 390, 32767, 410, screen}, // shallow across the bottom edge
    {-32768, 200, 32767, 200, screen}, // horizontal
    {320, -32768, 320, 32767, screen}, // vertical
    {-10, 0, 650, 0, screen},          // along each edge
    {-10, 399, 650, 399, screen},
    {0, -10, 0, 410, screen},
    {639, 410, 639, -10, screen},
    {-5, -5, 5, 5, screen}, // through each corner
    {634, 394, 644, 404, screen},
    {-3, 402, 3, 396, screen},
    {636, -3, 642, 3, screen},
    {-1, 1, 1, -1, screen}, // grazing a corner
    {638, 400, 641, 397, screen},
    {-32768, -32768, -1, -1, screen}, // entirely outside
    {640, 0, 700, 399, screen},
    {0, 400, 639, 500, screen},
    {-32768, -20000, 32767, -1, screen},
    {100, 100, 100, 100, screen}, // a single point
    {-1, -1, -1, -1, screen},
    {0, 0, 4, 1, screen}, // halves round away from the start
    {4, 1, 0, 0, screen},
    {0, 0, 1, 4, screen},
    {1, 4, 0, 0, screen},
    {90, 40, 210, 160, small}, // a small clip, every edge
    {150, -32768, 152, 32767, small},
    {-32768, 100, 32767, 101, small},
    {99, 149, 201, 48, small},
    {200, 100, 199, 100, small},
    {100, 50, 100, 50, small},
    {99, 49, 99, 49, small},
};

TEST(RasterLine, MatchesTheUnclippedLineInsideTheClip) {
    for (const LineCase& c : lineCases) {
        SCOPED_TRACE(testing::Message()
                     << "line " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " clip "
                     << c.clip.x1 << "," << c.clip.y1 << " " << c.clip.x2 << "," << c.clip.y2);
        std::vector<Pt> got = drawnLine(c.x1, c.y1, c.x2, c.y2, c.clip);
        EXPECT_TRUE(sameSequence(referenceLine(c.x1, c.y1, c.x2, c.y2, c.clip), got));
    }
}

// Many short lines around a small clip, ends inside, on and beyond every edge.
TEST(RasterLine, MatchesTheReferenceForLinesAroundASmallClip) {
    const Rect clip{5, 7, 40, 33};
    uint32_t seed = 12345;
    auto next = [&seed](int lo, int hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + static_cast<int>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
    };
    for (int n = 0; n < 20000; ++n) {
        int x1 = next(-15, 60), y1 = next(-15, 55), x2 = next(-15, 60), y2 = next(-15, 55);
        std::vector<Pt> expected = referenceLine(x1, y1, x2, y2, clip);
        testing::AssertionResult same = sameSequence(expected, drawnLine(x1, y1, x2, y2, clip));
        ASSERT_TRUE(same) << "line " << x1 << "," << y1 << " " << x2 << "," << y2;
    }
}

// The walk covers only the visible steps, however far off the ends lie.
TEST(RasterLine, WalksOnlyTheVisibleSteps) {
    const LineCase cases[] = {
        {-32768, -20000, 32767, -1, screen}, // 65,535 steps above the screen
        {-32768, 32767, 32767, 400, screen}, {-32768, -32768, 32767, 100, screen},
        {300, -32768, 310, 32767, screen},   {-32768, 100, 32767, 101, small},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "line " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        std::vector<Pt> got = drawnLine(c.x1, c.y1, c.x2, c.y2, c.clip);
        EXPECT_EQ(pc98::raster::lastLineSteps(), static_cast<int64_t>(got.size()));
        EXPECT_LE(got.size(), 640u);
    }
}

// A page's planes and the written stretches of page 0, after a line was drawn on a patterned page.
struct Drawn {
    pc98::video::Page planes;
    pc98::video::WrittenStretches stretches;
    int64_t pixels;
    bool changed;
};

struct PixelPen {
    pc98::video::Page* page;
    int colour;
};

void setPixelOf(int x, int y, void* ctx) {
    const PixelPen* pen = static_cast<PixelPen*>(ctx);
    pc98::video::setPixel(*pen->page, x, y, pen->colour);
}

// Fills both pages with a pattern of set and clear bits and forgets what was written.
void patternPages() {
    for (int index = 0; index < 2; ++index)
        for (int plane = 0; plane < pc98::video::planes; ++plane)
            for (int i = 0; i < pc98::video::planeBytes; ++i)
                pc98::video::page(index).plane[plane][i] =
                    static_cast<uint8_t>((i * 37 + plane * 91 + index * 13) >> 1);
    pc98::video::clearWritten();
}

template <typename Draw> std::unique_ptr<Drawn> drawOnPattern(int index, Draw draw) {
    patternPages();
    auto d = std::make_unique<Drawn>();
    const uint64_t before = pc98::video::generation();
    d->pixels = draw(pc98::video::page(index));
    d->changed = pc98::video::generation() != before;
    std::memcpy(&d->planes, &pc98::video::page(index), sizeof d->planes);
    std::memcpy(&d->stretches, &pc98::video::written(), sizeof d->stretches);
    return d;
}

// drawLine writes the pixels, the written stretches and the change that setPixel along line()
// writes, on the page shown and on the other, in colours with set and clear planes.
TEST(RasterLineWalk, DrawLineWritesWhatSetPixelWritesAlongTheLine) {
    for (const LineCase& c : lineCases) {
        for (int colour : {0, 6, 9, 15}) {
            for (int index : {0, 1}) {
                SCOPED_TRACE(testing::Message()
                             << "line " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2
                             << " colour " << colour << " page " << index);
                auto expected = drawOnPattern(index, [&](pc98::video::Page& page) {
                    PixelPen pen{&page, colour};
                    return pc98::raster::line(c.x1, c.y1, c.x2, c.y2, c.clip, setPixelOf, &pen);
                });
                auto got = drawOnPattern(index, [&](pc98::video::Page& page) {
                    pc98::raster::LineWalk walk;
                    if (!pc98::raster::startLine(c.x1, c.y1, c.x2, c.y2, c.clip, walk))
                        return int64_t{0};
                    return pc98::video::drawLine(page, walk, colour);
                });
                EXPECT_EQ(got->pixels, expected->pixels);
                EXPECT_EQ(got->changed, expected->changed);
                EXPECT_EQ(std::memcmp(&got->planes, &expected->planes, sizeof got->planes), 0);
                EXPECT_EQ(std::memcmp(&got->stretches, &expected->stretches, sizeof got->stretches),
                          0);
            }
        }
    }
}

// Every pixel of the box's border inside the clip, searched over the clip.
std::vector<Pt> referenceBox(int x1, int y1, int x2, int y2, const Rect& clip, bool filled) {
    Rect r = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    std::vector<Pt> out;
    for (int y = clip.y1; y <= clip.y2; ++y) {
        for (int x = clip.x1; x <= clip.x2; ++x) {
            if (!inside(r, x, y)) continue;
            if (filled || x == r.x1 || x == r.x2 || y == r.y1 || y == r.y2) out.push_back({x, y});
        }
    }
    return out;
}

const LineCase boxCases[] = {
    {10, 20, 30, 25, screen},
    {30, 25, 10, 20, screen}, // corners in the other order
    {30, 20, 10, 25, screen},
    {10, 20, 10, 25, screen}, // one pixel wide
    {10, 20, 30, 20, screen}, // one pixel high
    {10, 20, 10, 20, screen}, // a single pixel
    {10, 20, 11, 21, screen}, // two by two
    {10, 20, 11, 22, screen},
    {-50, -50, 50, 50, screen},             // cut by the top and left edges
    {600, 350, 700, 450, screen},           // by the bottom and right edges
    {-32768, -32768, 32767, 32767, screen}, // all four edges off the screen
    {-32768, 10, 32767, 20, screen},
    {120, 60, 180, 140, small},
    {90, 40, 150, 100, small},
    {150, 100, 250, 200, small},
    {0, 0, 99, 49, small}, // entirely outside
    {200, 40, 220, 160, small},
};

TEST(RasterBox, OutlineCoversTheBorderInsideTheClipOnce) {
    for (const LineCase& c : boxCases) {
        SCOPED_TRACE(testing::Message()
                     << "box " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        std::vector<Pt> got;
        pc98::raster::box(c.x1, c.y1, c.x2, c.y2, c.clip, collect, &got);
        EXPECT_TRUE(sameSet(referenceBox(c.x1, c.y1, c.x2, c.y2, c.clip, false), got));
    }
}

TEST(RasterBox, FillCoversTheBoxInsideTheClipOnce) {
    for (const LineCase& c : boxCases) {
        SCOPED_TRACE(testing::Message()
                     << "box " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        std::vector<Pt> got;
        pc98::raster::fillBox(c.x1, c.y1, c.x2, c.y2, c.clip, collect, &got);
        EXPECT_TRUE(sameSet(referenceBox(c.x1, c.y1, c.x2, c.y2, c.clip, true), got));
    }
}

// Line styles count steps from the first end point and around the outline clockwise from the
// top left corner, so the step numbers of an unclipped line or box run 0, 1, 2, ... in order.
TEST(RasterSteps, NumberThePixelsInDrawingOrder) {
    const LineCase cases[] = {
        {10, 20, 30, 25, screen}, {30, 25, 10, 20, screen}, {10, 20, 10, 25, screen},
        {10, 20, 30, 20, screen}, {10, 20, 11, 21, screen}, {5, 5, 5, 5, screen},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        std::vector<Pt> linePixels = drawnLine(c.x1, c.y1, c.x2, c.y2, c.clip);
        for (size_t i = 0; i < linePixels.size(); ++i)
            ASSERT_EQ(pc98::raster::lineStep(c.x1, c.y1, linePixels[i].x, linePixels[i].y),
                      static_cast<int64_t>(i));
        std::vector<Pt> boxPixels;
        pc98::raster::box(c.x1, c.y1, c.x2, c.y2, c.clip, collect, &boxPixels);
        Rect outline = pc98::raster::normalised(c.x1, c.y1, c.x2, c.y2);
        ASSERT_EQ(boxPixels.front(), (Pt{outline.x1, outline.y1}));
        for (size_t i = 0; i < boxPixels.size(); ++i)
            ASSERT_EQ(pc98::raster::boxStep(outline, boxPixels[i].x, boxPixels[i].y),
                      static_cast<int64_t>(i))
                << "at (" << boxPixels[i].x << "," << boxPixels[i].y << ")";
    }
}

} // namespace
