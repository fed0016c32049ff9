// The composed screen: graphics through the palette, text cells with their attributes over it,
// the block cursor and the mouse pointer; and the text screen's lines for the terminal.
#include "fake_host.h"
#include "pc98/dos_crt.h"
#include "pc98/font.h"
#include "pc98/machine.h"
#include "pc98/pc98.h"
#include "pc98/text_screen.h"
#include "pc98/video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

using pc98::ScreenImage;

constexpr uint16_t planeSegment[4] = {0xA800, 0xB000, 0xB800, 0xE000}; // B, R, G, E

constexpr uint32_t white = 0xFFFFFF;
constexpr uint32_t black = 0x000000;

void setPalette(uint8_t entry, uint8_t green, uint8_t red, uint8_t blue) {
    pc98::outPort(0xA8, entry);
    pc98::outPort(0xAA, green);
    pc98::outPort(0xAC, red);
    pc98::outPort(0xAE, blue);
}

// Sets all eight pixels of one byte column to a colour index, plane by plane.
void fillByte(int offset, int colour) {
    for (int p = 0; p < 4; ++p)
        pc98::pokeByte(planeSegment[p], static_cast<uint16_t>(offset),
                       (colour >> p & 1) ? 0xFF : 0x00);
}

// Fills the graphics under text row `row` (1-based, 16 pixel rows) with one colour index.
void fillTextRow(int row, int colour) {
    for (int y = (row - 1) * 16; y < row * 16; ++y)
        for (int b = 0; b < 80; ++b) fillByte(y * 80 + b, colour);
}

void write(const std::string& bytes) {
    pc98::conWrite(bytes.data(), static_cast<int>(bytes.size()));
}

pc98::ComposeOptions steady() {
    pc98::ComposeOptions o;
    o.cursorShown = false;
    return o;
}

std::unique_ptr<ScreenImage> compose(const pc98::ComposeOptions& options = steady()) {
    auto image = std::make_unique<ScreenImage>();
    pc98::composeScreen(*image, options);
    return image;
}

uint32_t at(const ScreenImage& image, int x, int y) {
    return image.pixels[y * pc98::screenWidth + x];
}

std::string hexRow(const uint32_t* pixels, int count) {
    std::string s;
    char buffer[10];
    for (int i = 0; i < count; ++i) {
        std::snprintf(buffer, sizeof buffer, "%06X ", pixels[i]);
        s += buffer;
    }
    return s;
}

// Compares the 8 x 16 pixels of a text cell with a pattern: set bits `on`, clear bits `off`.
void expectCell(const ScreenImage& image, int row, int column, const uint8_t pattern[16],
                uint32_t on, uint32_t off) {
    for (int r = 0; r < 16; ++r) {
        uint32_t expected[8];
        for (int x = 0; x < 8; ++x) expected[x] = (pattern[r] & (0x80 >> x)) ? on : off;
        const uint32_t* actual =
            &image.pixels[((row - 1) * 16 + r) * pc98::screenWidth + (column - 1) * 8];
        if (std::memcmp(expected, actual, sizeof expected) != 0) {
            ADD_FAILURE() << "cell " << row << "," << column << " pixel row " << r
                          << "\n  expected " << hexRow(expected, 8) << "\n  actual   "
                          << hexRow(actual, 8);
            return;
        }
    }
}

// The glyph pattern of a single byte, and of one half of a full-width character.
const uint8_t* halfGlyph(char c) {
    return pc98::font::halfWidth(static_cast<uint8_t>(c));
}

void fullGlyphHalf(uint16_t sjis, int half, uint8_t out[16]) {
    const uint8_t* glyph = pc98::font::fullWidth(sjis);
    ASSERT_NE(glyph, nullptr);
    for (int r = 0; r < 16; ++r) out[r] = glyph[2 * r + half];
}

class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::powerOn(host);
        pc98::outPort(0xA2, 0x0D); // display on
        write("\x1b[2J");
    }
    test::FakeHost host;
};

TEST_F(DisplayTest, GraphicsPixelsGoThroughThePaletteAtLevelTimes17) {
    struct Entry {
        uint8_t green, red, blue;
        uint32_t shown;
    };
    const Entry entries[16] = {
        {0, 0, 0, 0x000000},    {0, 0, 15, 0x0000FF},  {0, 15, 0, 0xFF0000}, {1, 2, 3, 0x221133},
        {15, 0, 0, 0x00FF00},   {4, 5, 6, 0x554466},   {7, 8, 9, 0x887799},  {10, 11, 12, 0xBBAACC},
        {13, 14, 1, 0xEEDD11},  {2, 3, 4, 0x332244},   {5, 6, 7, 0x665577},  {8, 9, 10, 0x9988AA},
        {11, 12, 13, 0xCCBBDD}, {14, 15, 2, 0xFFEE22}, {3, 1, 5, 0x113355},  {15, 15, 15, 0xFFFFFF},
    };
    for (int i = 0; i < 16; ++i)
        setPalette(static_cast<uint8_t>(i), entries[i].green, entries[i].red, entries[i].blue);
    // Pixel row 40: colour index x at pixel x for x = 0..15, from bit 7 of the first byte on.
    const int offset = 40 * 80;
    for (int p = 0; p < 4; ++p) {
        uint8_t bytes[2] = {0, 0};
        for (int x = 0; x < 16; ++x)
            if (x >> p & 1) bytes[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        pc98::pokeByte(planeSegment[p], offset, bytes[0]);
        pc98::pokeByte(planeSegment[p], offset + 1, bytes[1]);
    }
    auto image = compose();
    uint32_t expected[16];
    for (int x = 0; x < 16; ++x) expected[x] = entries[x].shown;
    EXPECT_EQ(hexRow(&image->pixels[40 * 640], 16), hexRow(expected, 16));
}

TEST_F(DisplayTest, LastPixelOfTheScreenComesFromTheLastPlaneByte) {
    setPalette(9, 0, 15, 15);
    pc98::pokeByte(0xA800, 31999, 0x01); // B
    pc98::pokeByte(0xE000, 31999, 0x01); // E
    write("\x1b[>1h");                   // function-key line off: row 25 shows the graphics
    auto image = compose();
    EXPECT_EQ(at(*image, 639, 399), 0xFF00FFu);
    EXPECT_EQ(at(*image, 638, 399), 0x000000u);
}

TEST_F(DisplayTest, DisplayOffShowsBlackGraphicsButKeepsTheText) {
    setPalette(7, 15, 15, 15);
    fillTextRow(5, 7);
    write("\x1b[5;1HA");
    pc98::outPort(0xA2, 0x0C);
    auto image = compose();
    expectCell(*image, 5, 1, halfGlyph('A'), white, black);
    EXPECT_EQ(at(*image, 100, 70), black);
}

TEST_F(DisplayTest, LitGlyphPixelsAreOpaqueEvenInBlackAndBlankOnesTransparent) {
    setPalette(7, 15, 15, 15);
    fillTextRow(5, 7);
    write("\x1b[5;1H\x1b[30mA");
    auto image = compose();
    expectCell(*image, 5, 1, halfGlyph('A'), black, white);
}

TEST_F(DisplayTest, TextColoursComeFromAttributeBits5To7) {
    struct Case {
        const char* sgr;
        uint32_t colour;
    };
    const Case cases[] = {
        {"30", 0x000000}, {"31", 0xFF0000}, {"32", 0x00FF00}, {"33", 0xFFFF00},
        {"34", 0x0000FF}, {"35", 0xFF00FF}, {"36", 0x00FFFF}, {"37", 0xFFFFFF},
    };
    setPalette(3, 8, 8, 8);
    fillTextRow(6, 3);
    for (int i = 0; i < 8; ++i)
        write("\x1b[6;" + std::to_string(i + 1) + "H\x1b[" + cases[i].sgr + "mH");
    auto image = compose();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(cases[i].sgr);
        expectCell(*image, 6, i + 1, halfGlyph('H'), cases[i].colour, 0x888888);
    }
}

TEST_F(DisplayTest, ReverseFillsTheCellAndLetsGraphicsThroughTheStrokes) {
    setPalette(2, 0, 15, 0); // red
    fillTextRow(3, 2);
    write("\x1b[3;5H\x1b[7;36mR");
    auto image = compose();
    expectCell(*image, 3, 5, halfGlyph('R'), 0xFF0000, 0x00FFFF);
}

TEST_F(DisplayTest, UnderlineLightsTheBottomRowAndSecretDrawsNothing) {
    setPalette(4, 15, 0, 0);
    fillTextRow(4, 4);
    write("\x1b[4;1H\x1b[4;37mU\x1b[0m\x1b[8mS");
    auto image = compose();
    uint8_t underlined[16];
    std::memcpy(underlined, halfGlyph('U'), 16);
    underlined[15] = 0xFF;
    expectCell(*image, 4, 1, underlined, white, 0x00FF00);
    const uint8_t nothing[16] = {};
    expectCell(*image, 4, 2, nothing, white, 0x00FF00);
}

TEST_F(DisplayTest, BlinkingTextIsDrawnOnlyInItsLitPhase) {
    write("\x1b[2;1H\x1b[5;37mB");
    pc98::ComposeOptions hidden = steady();
    hidden.blinkShown = false;
    const uint8_t nothing[16] = {};
    expectCell(*compose(hidden), 2, 1, nothing, white, black);
    expectCell(*compose(steady()), 2, 1, halfGlyph('B'), white, black);
}

TEST_F(DisplayTest, FullWidthCharacterSpansTwoCells) {
    write("\x1b[7;1H\x88\x9f"); // 亜
    auto image = compose();
    uint8_t left[16];
    uint8_t right[16];
    fullGlyphHalf(0x889F, 0, left);
    fullGlyphHalf(0x889F, 1, right);
    expectCell(*image, 7, 1, left, white, black);
    expectCell(*image, 7, 2, right, white, black);
}

TEST_F(DisplayTest, RowTwentyFiveShowsTheFunctionKeyLineWhileItIsShown) {
    write("\x1b[>1h\x1b[25;1HZZZZZZZZZZ");
    expectCell(*compose(), 25, 1, halfGlyph('Z'), white, black);
    write("\x1b[>1l");
    auto image = compose();
    pc98::text::Cell line[pc98::text::columns];
    pc98::text::functionKeyLine(line);
    int labelCells = 0;
    for (int column = 1; column <= pc98::text::columns; ++column) {
        const pc98::text::Cell& cell = line[column - 1];
        ASSERT_EQ(cell.part, pc98::text::Part::Single) << "column " << column;
        labelCells += cell.code != ' ';
        // Over black graphics: reverse labels are their colour with black strokes.
        const uint32_t colour = (cell.attribute & 0x40 ? 0xFF0000 : 0) |
                                (cell.attribute & 0x80 ? 0x00FF00 : 0) |
                                (cell.attribute & 0x20 ? 0x0000FF : 0);
        const bool reverse = cell.attribute & pc98::text::attrReverse;
        SCOPED_TRACE(column);
        expectCell(*image, 25, column, halfGlyph(static_cast<char>(cell.code)),
                   reverse ? black : colour, reverse ? colour : black);
    }
    EXPECT_GT(labelCells, 0) << "the function-key line has no labels to show";
}

TEST_F(DisplayTest, EachVramAndPaletteWriteShowsInTheNextFrame) {
    setPalette(6, 15, 0, 15);
    compose();
    pc98::pokeByte(0xB800, 100 * 80 + 5, 0x80); // G: colour 4, still black
    setPalette(4, 0, 15, 0);
    EXPECT_EQ(at(*compose(), 40, 100), 0xFF0000u);
    pc98::pokeByte(0xB000, 100 * 80 + 5, 0x80); // R too: colour 6
    EXPECT_EQ(at(*compose(), 40, 100), 0x00FFFFu) << "a plane write";
    setPalette(6, 0, 0, 9);
    EXPECT_EQ(at(*compose(), 40, 100), 0x000099u) << "a palette write";
    pc98::outPort(0xA2, 0x0C);
    EXPECT_EQ(at(*compose(), 40, 100), 0x000000u) << "the display switched off";
}

TEST_F(DisplayTest, CursorInvertsItsCellAsABlock) {
    setPalette(1, 0, 0, 15);
    fillTextRow(3, 1);
    write("\x1b[3;10H");
    auto off = compose(steady());
    pc98::ComposeOptions lit = steady();
    lit.cursorShown = true;
    auto on = compose(lit);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 640; ++x) {
            const bool inCell = y >= 32 && y < 48 && x >= 72 && x < 80;
            const uint32_t expected = inCell ? at(*off, x, y) ^ 0xFFFFFF : at(*off, x, y);
            ASSERT_EQ(at(*on, x, y), expected) << "pixel " << x << "," << y;
        }
    }
    EXPECT_EQ(at(*on, 72, 32), 0xFFFF00u);
}

class PointerTest : public DisplayTest {
  protected:
    void mouse(uint16_t function) {
        pc98::Regs r;
        r.ax = function;
        pc98::callInterrupt(0x33, r);
    }
    // Pixels that differ from the plain screen, as a bounding box.
    static bool changedBox(const ScreenImage& a, const ScreenImage& b, int box[4]) {
        box[0] = box[1] = 10000;
        box[2] = box[3] = -1;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 640; ++x)
                if (at(a, x, y) != at(b, x, y)) {
                    box[0] = std::min(box[0], x);
                    box[1] = std::min(box[1], y);
                    box[2] = std::max(box[2], x);
                    box[3] = std::max(box[3], y);
                }
        return box[2] >= 0;
    }
};

TEST_F(PointerTest, ArrowIsDrawnOverTheScreenOnlyWhileShownAndNeverIntoVram) {
    setPalette(5, 0, 8, 0);
    fillTextRow(5, 5);
    mouse(0);
    pc98::mouseMoveTo(100, 70);
    auto plain = compose();
    mouse(1);
    auto shown = compose();
    int box[4];
    ASSERT_TRUE(changedBox(*plain, *shown, box));
    EXPECT_EQ(box[0], 100);
    EXPECT_EQ(box[1], 70);
    EXPECT_LE(box[2] - box[0] + 1, 12);
    EXPECT_LE(box[3] - box[1] + 1, 20);
    EXPECT_EQ(at(*shown, 100, 70), black) << "the tip is outlined";
    EXPECT_EQ(at(*shown, 101, 72), white) << "the body is white";
    for (int p = 0; p < 4; ++p)
        for (int y = 64; y < 96; ++y)
            for (int b = 12; b <= 13; ++b)
                ASSERT_EQ(pc98::peekByte(planeSegment[p], static_cast<uint16_t>(y * 80 + b)),
                          y < 80 && (p == 0 || p == 2) ? 0xFF : 0x00)
                    << "plane " << p << " row " << y << " byte " << b;

    pc98::ComposeOptions without = steady();
    without.pointer = false;
    EXPECT_FALSE(changedBox(*plain, *compose(without), box)) << "drawn with pointer = false";
    mouse(2);
    EXPECT_FALSE(changedBox(*plain, *compose(), box)) << "drawn after INT 33h AX=2";
}

TEST_F(PointerTest, ArrowIsClippedAtTheScreensEdge) {
    mouse(0);
    mouse(1);
    pc98::mouseMoveTo(639, 399);
    auto image = compose();
    EXPECT_EQ(at(*image, 639, 399), black);
}

TEST_F(DisplayTest, TextScreenLinesGiveShiftJisBytesAndAttributes) {
    write("\x1b[1;1HHello   \x1b[2;3H\x1b[31m\x88\x9f"
          "a");
    const std::vector<pc98::TextLine> lines = pc98::textScreenLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(std::string(lines[0].bytes.begin(), lines[0].bytes.end()), "Hello");
    EXPECT_EQ(lines[0].attributes, std::vector<uint8_t>(5, 0xE1));
    EXPECT_EQ(std::string(lines[1].bytes.begin(), lines[1].bytes.end()), "  \x88\x9f"
                                                                         "a");
    EXPECT_EQ(lines[1].attributes, (std::vector<uint8_t>{0xE1, 0xE1, 0x41, 0x41, 0x41}));
}

TEST_F(DisplayTest, TextScreenLinesOfABlankScreenAreNone) {
    EXPECT_TRUE(pc98::textScreenLines().empty());
}

} // namespace
