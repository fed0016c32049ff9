// Tests of the LIO graphics BIOS and the CRT BIOS line, called as the program calls them: the
// LIO entries copied from the ROM's table into vectors A0h-AFh, parameter blocks in memory, and
// INT 18h. Each test checks the whole page against the pixels it expects.
#include "fake_host.h"
#include "log_file.h"
#include "pc98/machine.h"
#include "pc98/memory.h"
#include "pc98/pc98.h"
#include "pc98/trace.h"
#include "pc98/video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace pc98;

constexpr int width = 640, height = 400;

struct Pt {
    int x, y;
};

// Colour indices of a page, row by row.
using Image = std::vector<uint8_t>;

Image snapshot(int page) {
    Image image(width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image[y * width + x] = video::pixel(video::page(page), x, y);
    return image;
}

uint8_t& at(Image& image, int x, int y) {
    return image[y * width + x];
}

testing::AssertionResult pageIs(int page, const Image& expected) {
    Image got = snapshot(page);
    std::ostringstream diff;
    int count = 0;
    for (int i = 0; i < width * height; ++i) {
        if (got[i] == expected[i]) continue;
        if (++count <= 12)
            diff << " (" << i % width << "," << i / width << ") expected " << int(expected[i])
                 << " got " << int(got[i]) << ";";
    }
    if (count == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << count << " pixels of page " << page << " differ:" << diff.str();
}

void clearPages() {
    std::memset(&video::page(0), 0, sizeof(video::Page));
    std::memset(&video::page(1), 0, sizeof(video::Page));
}

// Random bytes in every plane of page 0, so that every pixel has some colour.
void fillNoise() {
    uint32_t seed = 987654321;
    for (auto& plane : video::page(0).plane) {
        for (uint8_t& b : plane) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<uint8_t>(seed >> 16);
        }
    }
}

bool inside(int x, int y, int x1, int y1, int x2, int y2) {
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

// A horizontal, vertical or 45-degree line from (x1, y1) to (x2, y2): its pixels that lie in
// the rectangle (vx1, vy1)-(vx2, vy2).
std::vector<Pt> straightLine(int x1, int y1, int x2, int y2, int vx1 = 0, int vy1 = 0,
                             int vx2 = width - 1, int vy2 = height - 1) {
    int sx = (x2 > x1) - (x2 < x1), sy = (y2 > y1) - (y2 < y1);
    int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    std::vector<Pt> out;
    for (int i = 0; i <= n; ++i) {
        int x = x1 + sx * i, y = y1 + sy * i;
        if (inside(x, y, vx1, vy1, vx2, vy2)) out.push_back({x, y});
    }
    return out;
}

// The border (or all) of the box (x1, y1)-(x2, y2), x1 <= x2, y1 <= y2, inside a rectangle.
std::vector<Pt> boxPixels(int x1, int y1, int x2, int y2, bool filled, int vx1 = 0, int vy1 = 0,
                          int vx2 = width - 1, int vy2 = height - 1) {
    std::vector<Pt> out;
    for (int y = std::max(y1, vy1); y <= std::min(y2, vy2); ++y)
        for (int x = std::max(x1, vx1); x <= std::min(x2, vx2); ++x)
            if (filled || x == x1 || x == x2 || y == y1 || y == y2) out.push_back({x, y});
    return out;
}

void paint(Image& image, const std::vector<Pt>& pixels, int colour) {
    for (Pt p : pixels) at(image, p.x, p.y) = static_cast<uint8_t>(colour);
}

// The machine switched on, with the LIO entries in their vectors as the program puts them.
class Machine : public testing::Test {
  protected:
    void SetUp() override { switchOn({}); }
    void TearDown() override { trace::close(); }

    void switchOn(const Config& config) {
        test::powerOn(host, config);
        for (int i = 0; i < 16; ++i) {
            uint16_t slot = static_cast<uint16_t>(6 + 4 * i);
            memory::setVector(static_cast<uint8_t>(0xA0 + i),
                              {peekWord(memory::lioSegment, static_cast<uint16_t>(slot + 2)),
                               peekWord(memory::lioSegment, slot)});
        }
    }

    void clearBlock() {
        for (int i = 0; i < 80; ++i) pokeByte(block, static_cast<uint16_t>(i), 0);
    }

    void lio(uint8_t vector) {
        Regs r;
        r.ax = 0xFFFF;
        r.ds = block;
        r.bx = 0;
        callInterrupt(vector, r);
        EXPECT_EQ(low(r.ax), 0) << "LIO " << std::hex << int(vector) << " returned AL";
    }

    void gline(int x1, int y1, int x2, int y2, uint8_t colour, uint8_t kind, uint8_t style = 0,
               uint16_t pattern = 0, uint8_t fill = 0) {
        clearBlock();
        pokeWord(block, 0, static_cast<uint16_t>(x1));
        pokeWord(block, 2, static_cast<uint16_t>(y1));
        pokeWord(block, 4, static_cast<uint16_t>(x2));
        pokeWord(block, 6, static_cast<uint16_t>(y2));
        pokeByte(block, 8, colour);
        pokeByte(block, 9, kind);
        pokeByte(block, 10, style);
        pokeWord(block, 11, pattern);
        pokeByte(block, 13, fill);
        pokeWord(block, 14, 0x0004);
        pokeWord(block, 16, 0x1000);
        lio(0xA7);
    }

    void gview(int x1, int y1, int x2, int y2, uint8_t area = 0xFF, uint8_t border = 0xFF) {
        clearBlock();
        pokeWord(block, 0, static_cast<uint16_t>(x1));
        pokeWord(block, 2, static_cast<uint16_t>(y1));
        pokeWord(block, 4, static_cast<uint16_t>(x2));
        pokeWord(block, 6, static_cast<uint16_t>(y2));
        pokeByte(block, 8, area);
        pokeByte(block, 9, border);
        lio(0xA2);
    }

    void gcolor1(uint8_t background, uint8_t border, uint8_t foreground, uint8_t mode) {
        clearBlock();
        pokeByte(block, 1, background);
        pokeByte(block, 2, border);
        pokeByte(block, 3, foreground);
        pokeByte(block, 4, mode);
        lio(0xA3);
    }

    void gscreen(uint8_t mode, uint8_t screenSwitch, uint8_t active, uint8_t display) {
        clearBlock();
        pokeByte(block, 0, mode);
        pokeByte(block, 1, screenSwitch);
        pokeByte(block, 2, active);
        pokeByte(block, 3, display);
        lio(0xA1);
    }

    // INT 18h function 47h with a 74-byte drawing block.
    void crtLine(int x1, int y1, int x2, int y2, uint16_t mode, uint8_t shape,
                 uint16_t pattern = 0xFFFF) {
        clearBlock();
        pokeByte(block, 2, 1);
        pokeWord(block, 8, static_cast<uint16_t>(x1));
        pokeWord(block, 10, static_cast<uint16_t>(y1));
        pokeWord(block, 22, static_cast<uint16_t>(x2));
        pokeWord(block, 24, static_cast<uint16_t>(y2));
        pokeWord(block, 32, pattern);
        pokeByte(block, 40, shape);
        Regs r;
        r.ax = 0x4700;
        r.cx = mode;
        r.ds = block;
        r.bx = 0;
        callInterrupt(0x18, r);
    }

    test::FakeHost host;
    const uint16_t block = static_cast<uint16_t>(dataSegment() + 0x100);
};

using Lio = Machine;
using CrtLine = Machine;

constexpr uint16_t complement = 0xA000, setMode = 0x8000, clearMode = 0x9000;
constexpr uint8_t line = 1, box = 2;

TEST_F(Lio, EntryTablePointsAtSeventeenRoutinesInTheRom) {
    std::vector<uint16_t> offsets;
    for (int i = 0; i <= 16; ++i) {
        uint16_t slot = static_cast<uint16_t>(i < 16 ? 6 + 4 * i : 0x46);
        SCOPED_TRACE(testing::Message() << "slot " << std::hex << slot);
        uint16_t offset = peekWord(memory::lioSegment, slot);
        EXPECT_EQ(peekWord(memory::lioSegment, static_cast<uint16_t>(slot + 2)), 0xF990);
        EXPECT_NE(memory::routineAt(memory::linear(memory::lioSegment, offset)), nullptr);
        EXPECT_GE(offset, 0x4A) << "an entry inside the table";
        for (uint16_t other : offsets) EXPECT_NE(offset, other);
        offsets.push_back(offset);
    }
}

TEST_F(Lio, FunctionsNotProvidedDrawNothing) {
    const Image before = snapshot(0);
    for (uint8_t vector : {0xA4, 0xA6, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF}) {
        clearBlock();
        for (uint16_t i = 0; i < 16; i += 2) pokeWord(block, i, 20); // points at (20, 20)
        pokeByte(block, 8, 7);
        lio(vector);
    }
    EXPECT_TRUE(pageIs(0, before));
}

struct StraightCase {
    int x1, y1, x2, y2, colour;
};

TEST_F(Lio, SolidLinesDrawExactlyTheirPixels) {
    const StraightCase cases[] = {
        {10, 20, 30, 20, 1},   {30, 21, 10, 21, 2},   {5, 0, 5, 399, 3},   {6, 399, 6, 0, 4},
        {0, 0, 399, 399, 15},  {639, 0, 240, 399, 8}, {50, 60, 40, 50, 9}, {7, 7, 7, 7, 12},
        {0, 399, 639, 399, 5}, {639, 0, 639, 399, 6},
    };
    for (const StraightCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        clearPages();
        Image expected = snapshot(0);
        paint(expected, straightLine(c.x1, c.y1, c.x2, c.y2), c.colour);
        gline(c.x1, c.y1, c.x2, c.y2, static_cast<uint8_t>(c.colour), 0);
        EXPECT_TRUE(pageIs(0, expected));
    }
}

TEST_F(Lio, ABlockThatWrapsItsSegmentIsReadAsTheRomReadsIt) {
    // BX = FFF8h: the end points lie at the segment's top, colour and kind wrap to its offset 0.
    clearPages();
    clearBlock();
    const uint16_t at = 0xFFF8;
    const uint16_t ends[4] = {100, 50, 200, 50};
    for (int i = 0; i < 4; ++i) pokeWord(block, static_cast<uint16_t>(at + 2 * i), ends[i]);
    pokeByte(block, 0, 7); // byte 8: the colour; kind and style stay 0, a solid line
    Regs r;
    r.ds = block;
    r.bx = at;
    callInterrupt(0xA7, r);
    Image expected = snapshot(0);
    paint(expected, straightLine(100, 50, 200, 50), 7);
    EXPECT_TRUE(pageIs(0, expected));
}

TEST_F(Lio, SlantedLinesIncludeBothEndPoints) {
    const StraightCase cases[] = {{3, 7, 250, 91, 12}, {250, 91, 3, 7, 11}, {600, 5, 590, 390, 10}};
    for (const StraightCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        clearPages();
        gline(c.x1, c.y1, c.x2, c.y2, static_cast<uint8_t>(c.colour), 0);
        EXPECT_EQ(video::pixel(video::page(0), c.x1, c.y1), c.colour);
        EXPECT_EQ(video::pixel(video::page(0), c.x2, c.y2), c.colour);
        Image got = snapshot(0);
        long drawn = std::count(got.begin(), got.end(), c.colour);
        EXPECT_EQ(drawn, std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1);
    }
}

// The view port (100,80)-(300,150); lines crossing, running along and just missing each edge.
TEST_F(Lio, LinesAreClippedToTheViewPort) {
    const StraightCase cases[] = {
        {-500, 100, 900, 100, 1},          // through the left and right edges
        {200, -32768, 200, 32767, 2},      // through the top and bottom edges
        {0, 0, 399, 399, 3},               // in at the left, out at the bottom
        {400, 0, 0, 400, 4},               // in at the right, out at the bottom
        {100, 0, 500, 400, 5},             // in at the top, out at the bottom
        {-32668, -32768, 32767, 32667, 6}, // far-off ends
        {0, 80, 639, 80, 7},
        {639, 150, 0, 150, 8}, // along each edge
        {100, 0, 100, 399, 9},
        {300, 399, 300, 0, 10},
        {0, 79, 639, 79, 11},
        {0, 151, 639, 151, 12}, // just outside each edge
        {99, 0, 99, 399, 13},
        {301, 0, 301, 399, 14},
    };
    gview(100, 80, 300, 150);
    for (const StraightCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        clearPages();
        Image expected = snapshot(0);
        paint(expected, straightLine(c.x1, c.y1, c.x2, c.y2, 100, 80, 300, 150), c.colour);
        gline(c.x1, c.y1, c.x2, c.y2, static_cast<uint8_t>(c.colour), 0);
        EXPECT_TRUE(pageIs(0, expected));
    }
}

struct BoxCase {
    int x1, y1, x2, y2; // as sent
    uint8_t kind, style;
    bool filled;
};

TEST_F(Lio, BoxesCoverExactlyTheirPixelsInsideTheViewPort) {
    const BoxCase cases[] = {
        {10, 20, 13, 22, 1, 0, false},
        {13, 22, 10, 20, 1, 0, false},
        {10, 20, 10, 20, 1, 0, false},
        {50, 50, 250, 120, 1, 0, false},
        {-32768, -32768, 32767, 32767, 1, 0, false},
        {10, 20, 13, 22, 2, 0, true},
        {13, 20, 10, 22, 2, 0, true},
        {90, 70, 110, 90, 2, 0, true},
        {10, 20, 13, 22, 2, 2, true}, // a tile fill comes out as the colour
        {-32768, 100, 32767, 140, 2, 0, true},
    };
    for (int viewed = 0; viewed < 2; ++viewed) {
        int vx1 = viewed ? 100 : 0, vy1 = viewed ? 80 : 0;
        int vx2 = viewed ? 300 : 639, vy2 = viewed ? 150 : 399;
        gview(vx1, vy1, vx2, vy2);
        for (const BoxCase& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "view " << vx1 << "," << vy1 << " box " << c.x1 << "," << c.y1 << " "
                         << c.x2 << "," << c.y2 << " kind " << int(c.kind) << "," << int(c.style));
            clearPages();
            Image expected = snapshot(0);
            paint(expected,
                  boxPixels(std::min(c.x1, c.x2), std::min(c.y1, c.y2), std::max(c.x1, c.x2),
                            std::max(c.y1, c.y2), c.filled, vx1, vy1, vx2, vy2),
                  9);
            gline(c.x1, c.y1, c.x2, c.y2, 9, c.kind, c.style);
            EXPECT_TRUE(pageIs(0, expected));
        }
    }
}

// Fills write whole bytes where they can: over a page of random pixels, the bytes at each end of a
// row keep the pixels outside the box in every plane, and the stretches written are noted for
// the compositor as drawing the pixels one by one notes them.
TEST_F(Lio, FilledBoxesKeepThePixelsBesideThemAndNoteTheirBytes) {
    struct FillCase {
        int x1, y1, x2, y2, colour;
    };
    const FillCase cases[] = {
        {0, 0, 639, 399, 10},    // the whole screen
        {3, 5, 5, 5, 15},        // inside one byte
        {8, 7, 15, 9, 0},        // one whole byte
        {7, 10, 8, 12, 5},       // the last pixel of a byte and the first of the next
        {1, 20, 638, 21, 9},     // partial bytes at both ends of a whole row
        {64, 30, 127, 40, 6},    // whole bytes, a stretch of eight exactly
        {63, 50, 128, 50, 3},    // one pixel into each neighbouring stretch
        {630, 390, 700, 500, 12} // clipped at the screen's corner
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "box " << c.x1 << "," << c.y1 << " " << c.x2 << ","
                                        << c.y2 << " colour " << c.colour);
        fillNoise();
        Image expected = snapshot(0);
        paint(expected, boxPixels(c.x1, c.y1, c.x2, c.y2, true), c.colour);
        video::clearWritten();
        gline(c.x1, c.y1, c.x2, c.y2, static_cast<uint8_t>(c.colour), 2);
        EXPECT_TRUE(pageIs(0, expected));
        const int right = std::min(c.x2, width - 1), bottom = std::min(c.y2, height - 1);
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int s = 0; s < video::stretchesPerRow; ++s) {
                const bool drawn =
                    y >= c.y1 && y <= bottom && s * 64 <= right && s * 64 + 63 >= c.x1;
                if ((video::written().rows[y][s] != 0) != drawn && ++wrong <= 4)
                    ADD_FAILURE() << "row " << y << " stretch " << s
                                  << (drawn ? " not noted" : " noted but not written");
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Lio, FilledBoxWithFillColourHasItsOutlineInTheLineColour) {
    Image expected = snapshot(0);
    paint(expected, boxPixels(10, 10, 20, 15, true), 6);
    paint(expected, boxPixels(10, 10, 20, 15, false), 15);
    gline(20, 15, 10, 10, 15, 2, 1, 0xFFFF, 6);
    EXPECT_EQ(video::pixel(video::page(0), 10, 10), 15); // a corner
    EXPECT_EQ(video::pixel(video::page(0), 15, 15), 15); // an edge
    EXPECT_EQ(video::pixel(video::page(0), 15, 12), 6);  // inside
    EXPECT_TRUE(pageIs(0, expected));
}

// Style bits count from the line's first end point, also where the view port cuts the line off,
// and clockwise round a box from its top left corner; clear bits leave the pixel as it was.
TEST_F(Lio, StyledLinesAndBoxesDrawOnlyTheSetBits) {
    gline(0, 0, 639, 399, 1, 2); // a background of colour 1
    Image expected = snapshot(0);
    for (int x = 2; x <= 31; ++x)
        if ((x / 4) % 2 == 0) at(expected, x, 5) = 7;
    for (Pt p : std::vector<Pt>{
             {100, 0}, {102, 0}, {104, 0}, {104, 2}, {104, 4}, {102, 4}, {100, 4}, {100, 2}})
        at(expected, p.x, p.y) = 12;

    gview(2, 0, 639, 399);
    gline(0, 5, 31, 5, 7, 0, 1, 0xF0F0);
    gline(104, 4, 100, 0, 12, 1, 1, 0xAAAA);
    EXPECT_TRUE(pageIs(0, expected));
}

TEST_F(Lio, ColoursWriteAllFourPlanes) {
    gline(0, 0, 15, 0, 10, 2);   // B and G clear, R and E set
    gline(0, 0, 15, 0, 0x35, 0); // colour 5: only the low four bits count
    const video::Page& p = video::page(0);
    const uint8_t expected[4] = {0xFF, 0x00, 0xFF, 0x00};
    for (int plane = 0; plane < 4; ++plane) {
        EXPECT_EQ(p.plane[plane][0], expected[plane]) << "plane " << plane << " byte 0";
        EXPECT_EQ(p.plane[plane][1], expected[plane]) << "plane " << plane << " byte 1";
    }
}

TEST_F(Lio, ColourFFIsTheForegroundAndGcolor1KeepsValuesSentAsFF) {
    gline(0, 0, 9, 0, 0xFF, 0); // the power-on foreground
    gcolor1(3, 0xFF, 12, 2);
    gcolor1(0xFF, 0xFF, 0xFF, 0xFF);
    gline(0, 1, 9, 1, 0xFF, 0);
    gview(0, 2, 639, 2);
    lio(0xA5); // GCLS: the background into row 2
    Image expected(width * height, 0);
    for (int x = 0; x < 10; ++x) at(expected, x, 0) = 7;
    for (int x = 0; x < 10; ++x) at(expected, x, 1) = 12;
    for (int x = 0; x < width; ++x) at(expected, x, 2) = 3;
    EXPECT_TRUE(pageIs(0, expected));
}

TEST_F(Lio, GclsFillsOnlyTheViewPortWithTheBackground) {
    gline(0, 0, 639, 399, 9, 2);
    gcolor1(3, 0xFF, 0, 2);
    gview(300, 150, 100, 80); // corners in either order
    lio(0xA5);
    Image expected(width * height, 9);
    paint(expected, boxPixels(100, 80, 300, 150, true), 3);
    EXPECT_TRUE(pageIs(0, expected));
}

TEST_F(Lio, GviewClampsToTheScreenAndDrawsItsAreaAndBorder) {
    gview(700, -5, 600, 420);
    gline(-10, 200, 700, 200, 4, 0);
    gline(620, 500, 620, -100, 4, 0);
    gview(-20, 500, 5, 390);
    gline(-100, 395, 100, 395, 5, 0);
    gline(3, -100, 3, 500, 5, 0);
    gview(10, 10, 20, 20, 2, 4);
    Image expected(width * height, 0);
    for (int x = 600; x < width; ++x) at(expected, x, 200) = 4;
    for (int y = 0; y < height; ++y) at(expected, 620, y) = 4;
    for (int x = 0; x <= 5; ++x) at(expected, x, 395) = 5;
    for (int y = 390; y < height; ++y) at(expected, 3, y) = 5;
    paint(expected, boxPixels(10, 10, 20, 20, true), 2);
    paint(expected, boxPixels(10, 10, 20, 20, false), 4);
    EXPECT_TRUE(pageIs(0, expected));
}

TEST_F(Lio, GinitRestoresTheWholeScreenAndTheForeground) {
    gcolor1(0, 0xFF, 12, 2);
    gview(100, 80, 300, 150);
    lio(0xA0);
    gscreen(3, 0, 0, 1); // changes nothing that is drawn or shown
    gline(0, 0, 639, 0, 0xFF, 0);
    Image expected(width * height, 0);
    for (int x = 0; x < width; ++x) at(expected, x, 0) = 7;
    EXPECT_TRUE(pageIs(0, expected));
}

TEST_F(Lio, DrawingGoesToTheAccessPage) {
    outPort(0xA6, 1);
    gline(0, 0, 639, 399, 9, 2);
    crtLine(0, 0, 639, 0, complement, line);
    outPort(0xA6, 0);
    Image expected(width * height, 9);
    for (int x = 0; x < width; ++x) at(expected, x, 0) = 9 ^ 15;
    EXPECT_TRUE(pageIs(1, expected));
    EXPECT_TRUE(pageIs(0, Image(width * height, 0)));
}

// The calls of a run as the trace shows them.
TEST_F(Lio, TraceNamesEachCallWithItsFields) {
    const std::string path = testing::TempDir() + "vilo_lio_trace.txt";
    test::LogFile file(path);
    Config config;
    config.traceStream = file.stream();
    switchOn(config);
    lio(0xA0);
    gscreen(3, 0, 0, 1);
    gview(0, 0, 639, 399);
    gcolor1(0, 0xFF, 0, 2);
    lio(0xA5);
    gline(0, 384, 639, 399, 0, 2);
    crtLine(100, 100, 200, 150, complement, line);
    crtLine(100, 100, 200, 150, complement, box, 0xF0F0);
    lio(0xA6);
    Regs r;
    r.ax = 0x4000;
    callInterrupt(0x18, r);
    trace::close();

    std::ifstream in(path);
    std::string text, row;
    while (std::getline(in, row))
        if (row.rfind("LIO ", 0) == 0 || row.rfind("CRT ", 0) == 0) text += row + "\n";
    EXPECT_EQ(text, "LIO GINIT\n"
                    "LIO GSCREEN 3 0 0 1\n"
                    "LIO GVIEW 0,0 639,399 area FF border FF\n"
                    "LIO GCOLOR1 bg 0 border FF fg 0 mode 2\n"
                    "LIO GCLS\n"
                    "LIO GLINE 0,384 639,399 colour 0 kind 2,0 style 0000 fill 0 tile 1000:0004\n"
                    "CRT LINE 100,100 200,150 pattern FFFF mode A000 line\n"
                    "CRT LINE 100,100 200,150 pattern F0F0 mode A000 box\n"
                    "LIO GPSET not provided\n"
                    "CRT function 40 not provided\n");
}

struct PathCase {
    int x1, y1, x2, y2;
    uint8_t shape;
};

// A complemented line or box visits each pixel once, so drawing it again restores the page.
TEST_F(CrtLine, ComplementTwiceLeavesThePageAsItWas) {
    const PathCase cases[] = {
        {0, 0, 639, 399, line},
        {-32768, -32768, 32767, 100, line},
        {320, -32768, 321, 32767, line},
        {7, 7, 7, 7, line},
        {10, 10, 20, 15, box},
        {20, 15, 10, 10, box},
        {30, 5, 30, 9, box},
        {30, 5, 40, 5, box},
        {50, 50, 51, 51, box},
        {-5, -5, 700, 450, box},
        {-32768, -32768, 32767, 32767, box},
    };
    fillNoise();
    const Image before = snapshot(0);
    for (const PathCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2
                                        << " shape " << int(c.shape));
        crtLine(c.x1, c.y1, c.x2, c.y2, complement, c.shape);
        crtLine(c.x1, c.y1, c.x2, c.y2, complement, c.shape);
        EXPECT_TRUE(pageIs(0, before));
    }
}

TEST_F(CrtLine, ComplementInvertsEachPixelOfThePathOnce) {
    struct Case {
        PathCase path;
        std::vector<Pt> pixels;
    };
    const Case cases[] = {
        {{10, 10, 20, 10, line}, straightLine(10, 10, 20, 10)},
        {{5, 5, 0, 0, line}, straightLine(5, 5, 0, 0)},
        {{-100, 300, 200, 0, line}, straightLine(-100, 300, 200, 0)},
        {{20, 15, 10, 10, box}, boxPixels(10, 10, 20, 15, false)},
        {{30, 5, 30, 9, box}, boxPixels(30, 5, 30, 9, false)},
        {{-5, -5, 5, 5, box}, boxPixels(-5, -5, 5, 5, false)},
        {{630, 390, 650, 410, box}, boxPixels(630, 390, 650, 410, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path.x1 << "," << c.path.y1 << " " << c.path.x2 << ","
                                        << c.path.y2 << " shape " << int(c.path.shape));
        fillNoise();
        Image expected = snapshot(0);
        for (Pt p : c.pixels) at(expected, p.x, p.y) ^= 15;
        crtLine(c.path.x1, c.path.y1, c.path.x2, c.path.y2, complement, c.path.shape);
        EXPECT_TRUE(pageIs(0, expected));
    }
}

TEST_F(CrtLine, PatternBitsChooseThePixelsThatSetAndClearModesWrite) {
    fillNoise();
    Image expected = snapshot(0);
    for (int x = 0; x < 32; ++x)
        if (x % 16 < 8) at(expected, x, 0) ^= 15;
    for (int x = 0; x < 40; ++x) at(expected, x, 1) = 15;
    for (int x = 0; x < 40; ++x) at(expected, x, 2) = 0;
    for (Pt p : std::vector<Pt>{
             {50, 10}, {52, 10}, {54, 10}, {54, 12}, {54, 14}, {52, 14}, {50, 14}, {50, 12}})
        at(expected, p.x, p.y) ^= 15;
    crtLine(0, 0, 31, 0, complement, line, 0xFF00);
    crtLine(54, 14, 50, 10, complement, box, 0xAAAA); // counted clockwise from the top left
    crtLine(0, 1, 39, 1, setMode, line);
    crtLine(39, 2, 0, 2, clearMode, line);
    EXPECT_TRUE(pageIs(0, expected));
}

TEST_F(CrtLine, OtherFunctionsAndModesDrawNothing) {
    fillNoise();
    const Image before = snapshot(0);
    crtLine(0, 0, 639, 399, 0x1234, line);
    crtLine(0, 0, 639, 399, complement, 7);
    Regs r;
    r.ax = 0x4200;
    r.cx = complement;
    r.ds = block;
    callInterrupt(0x18, r);
    EXPECT_TRUE(pageIs(0, before));
}

} // namespace
