// Palette file words: hue, saturation and value into levels with 16-bit arithmetic, the search
// for words that give chosen levels, and the file's word order.
#include "common/hsv.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Joins three levels into one text, so that a comparison covers the whole triple and a failure
// prints all of it. std::to_string takes each int8_t as an int, so the levels show as numbers,
// where a stream would print them as characters.
std::string levelsText(const int8_t levels[3]) {
    return "(" + std::to_string(levels[0]) + ", " + std::to_string(levels[1]) + ", " +
           std::to_string(levels[2]) + ")";
}

// Levels before a conversion, so that a conversion that keeps them shows.
constexpr int8_t untouched = 99;

} // namespace

TEST(Hsv, WordsConvertIntoLevels) {
    struct Case {
        // Full 16-bit words, not just hues below 360 and percentages: the rows below also feed in
        // negative hues and values far above 100.
        int16_t h, s, v;
        int8_t red, green, blue;
    } cases[] = {
        {0, 100, 100, 15, 0, 0},
        {30, 100, 100, 15, 8, 0},
        {120, 100, 100, 0, 15, 0},
        {359, 100, 100, 15, 0, 0},
        {200, 50, 80, 6, 10, 12},
        {0, 0, 100, 15, 15, 15},
        {60, 100, 100, 15, 15, 0},
        {180, 100, 100, 0, 15, 15},
        {240, 100, 100, 0, 0, 15},
        {300, 100, 100, 15, 0, 15},
        {90, 100, 100, 7, 15, 0},    // sector 1: red falls
        {270, 100, 100, 8, 0, 15},   // sector 4: red rises
        {330, 100, 100, 15, 0, 7},   // sector 5: blue falls
        {0, 100, 3, 0, 0, 0},        // 3 % rounds down to level 0
        {0, 0, 4, 1, 1, 1},          // 4 % rounds up to level 1 (60 + 50 = 110)
        {-30, 100, 100, 15, -7, 0},  // sector 0 with a negative remainder: green F9h
        {-59, 100, 100, 15, -14, 0}, // the last hue still in sector 0
        {0, 100, 200, 30, 0, 0},     // not clamped: level 30
        {0, 200, 100, 15, -15, -15}, // spread past the level: the darkest goes negative
        // 3000 x 15 = 45000 wraps to -20536; +50, /100 = -204, stored as its low byte 34h.
        {0, 0, 3000, 0x34, 0x34, 0x34},
    };
    for (const Case& c : cases) {
        // No row expects 99, so a component the conversion leaves unwritten fails the comparison.
        int8_t levels[3] = {untouched, untouched, untouched};
        const int8_t expected[3] = {c.red, c.green, c.blue};
        EXPECT_TRUE(convertHsv(c.h, c.s, c.v, levels));
        EXPECT_EQ(levelsText(levels), levelsText(expected))
            << "H " << c.h << ", S " << c.s << ", V " << c.v;
    }
}

TEST(Hsv, NegativeGreenIsStoredAsItsLowByte) {
    int8_t levels[3] = {0, 0, 0};
    ASSERT_TRUE(convertHsv(-30, 100, 100, levels));
    // The cast matters: levels[levelGreen] is -7 and would be compared as the int -7, not 249. As
    // an unsigned byte it is 256 - 7 = 249, which is F9h.
    EXPECT_EQ(static_cast<uint8_t>(levels[levelGreen]), 0xF9);
}

// Saturation stays at 100, so the hue still chooses a sector while the value alone has to bring
// all three levels down to 0.
TEST(Hsv, ValueZeroIsBlackForEveryHue) {
    for (int h = 0; h < 360; ++h) {
        int8_t levels[3] = {untouched, untouched, untouched};
        const int8_t black[3] = {0, 0, 0};
        ASSERT_TRUE(convertHsv(static_cast<int16_t>(h), 100, 0, levels)) << "H " << h;
        ASSERT_EQ(levelsText(levels), levelsText(black)) << "H " << h;
    }
}

TEST(Hsv, HuesOutsideTheSixSectorsKeepThePreviousLevels) {
    // The values sit on both sides of the valid range and at the ends of int16_t. Integer division
    // truncates towards zero, so -59 / 60 is still sector 0 while -60 / 60 is -1; at the top, 360
    // / 60 is 6, one past the last sector.
    for (int16_t h : {360, 400, 32767, -60, -61, -32768}) {
        // Three different levels, so that a swap among them shows as well as an overwrite.
        int8_t levels[3] = {3, 4, 5};
        EXPECT_FALSE(convertHsv(h, 100, 100, levels)) << "H " << h;
        EXPECT_EQ(levels[0], 3) << "H " << h;
        EXPECT_EQ(levels[1], 4) << "H " << h;
        EXPECT_EQ(levels[2], 5) << "H " << h;
    }
}

TEST(Hsv, EveryLevelTripleHasWordsThatConvertBackExactly) {
    int exact = 0;
    for (int r = 0; r < 16; ++r) {
        for (int g = 0; g < 16; ++g) {
            for (int b = 0; b < 16; ++b) {
                int16_t words[3] = {-1, -1, -1};
                const bool found = findHsvWords(r, g, b, words);
                int8_t levels[3] = {untouched, untouched, untouched};
                const int8_t wanted[3] = {static_cast<int8_t>(r), static_cast<int8_t>(g),
                                          static_cast<int8_t>(b)};
                // The words start at -1, so these range checks also catch a word the search never
                // set.
                ASSERT_TRUE(words[hsvHue] >= 0 && words[hsvHue] < 360);
                ASSERT_TRUE(words[hsvSaturation] >= 0 && words[hsvSaturation] <= 100);
                ASSERT_TRUE(words[hsvValue] >= 0 && words[hsvValue] <= 100);
                ASSERT_TRUE(convertHsv(words[0], words[1], words[2], levels));
                // The search's result must agree with the round trip in both directions: true only
                // for words that give the wanted levels, false only for words that miss them.
                ASSERT_EQ(found, levelsText(levels) == levelsText(wanted));
                EXPECT_EQ(levelsText(levels), levelsText(wanted))
                    << "words H " << words[0] << ", S " << words[1] << ", V " << words[2];
                exact += found;
            }
        }
    }
    // 16 x 16 x 16 triples, each adding 1 when found.
    EXPECT_EQ(exact, 4096);
}

// Several words can give the same levels, so converting back is not enough to pin the choice. For
// grey 7, value 47 gives (705 + 50) / 100 = 7, but 46 gives (690 + 50) / 100 = 7 too; 47 is the
// one expected. Greys and black take hue 0 and saturation 0.
TEST(Hsv, FoundWordsAreTheColoursOwn) {
    struct Case {
        int red, green, blue;
        int16_t h, s, v;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},        {15, 15, 15, 0, 0, 100},   {15, 0, 0, 0, 100, 100},
        {0, 15, 0, 120, 100, 100}, {0, 0, 15, 240, 100, 100}, {12, 12, 0, 60, 100, 80},
        {7, 7, 7, 0, 0, 47},       {6, 10, 12, 200, 50, 80},
    };
    for (const Case& c : cases) {
        int16_t words[3] = {-1, -1, -1};
        EXPECT_TRUE(findHsvWords(c.red, c.green, c.blue, words));
        EXPECT_EQ(words[hsvHue], c.h) << c.red << "," << c.green << "," << c.blue;
        EXPECT_EQ(words[hsvSaturation], c.s) << c.red << "," << c.green << "," << c.blue;
        EXPECT_EQ(words[hsvValue], c.v) << c.red << "," << c.green << "," << c.blue;
    }
}

TEST(Hsv, LevelsOutsideTheRangeAreClampedBeforeTheSearch) {
    int16_t words[3] = {-1, -1, -1};
    // 20 becomes 15 and -3 becomes 0, and the result is true because the words match the clamped
    // triple, not the one passed in.
    EXPECT_TRUE(findHsvWords(20, -3, 0, words));
    int8_t levels[3] = {untouched, untouched, untouched};
    const int8_t red[3] = {15, 0, 0};
    ASSERT_TRUE(convertHsv(words[0], words[1], words[2], levels));
    EXPECT_EQ(levelsText(levels), levelsText(red));
}

// Each group of 24 words holds eight hues, then eight saturations, then eight values. Entries 0
// and 9 to 15 fill the first group, 8 and 1 to 7 the second. Entry 8's saturation is therefore 24
// + 8 + 0 = 32, and entry 7's value 24 + 16 + 7 = 47.
TEST(Hsv, FileOrderPutsEntryZeroFirstAndEntryEightInTheSecondGroup) {
    struct Case {
        int entry, component, word;
    } cases[] = {
        {0, hsvHue, 0},        {9, hsvHue, 1},    {15, hsvHue, 7},        {0, hsvSaturation, 8},
        {9, hsvSaturation, 9}, {0, hsvValue, 16}, {15, hsvValue, 23},     {8, hsvHue, 24},
        {1, hsvHue, 25},       {7, hsvHue, 31},   {8, hsvSaturation, 32}, {1, hsvSaturation, 33},
        {8, hsvValue, 40},     {1, hsvValue, 41}, {7, hsvValue, 47},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paletteFileWordIndex(c.entry, c.component), c.word)
            << "entry " << c.entry << ", component " << c.component;
}

TEST(Hsv, LayingOutAndTakingApartAreInverse) {
    int16_t entries[paletteFileEntryCount][3];
    // Every entry and component gets its own number, since the component stays below 10: a word
    // that lands in the wrong place cannot pass for the right one.
    for (int e = 0; e < paletteFileEntryCount; ++e)
        for (int c = 0; c < 3; ++c) entries[e][c] = static_cast<int16_t>(e * 10 + c);
    int16_t words[paletteFileWordCount];
    // No entry holds -1, so a word still negative after the layout was never written.
    for (int16_t& w : words) w = -1;
    layOutPaletteFile(entries, words);

    for (int i = 0; i < paletteFileWordCount; ++i) ASSERT_GE(words[i], 0) << "word " << i;
    // Fixed positions are checked as well, because two functions sharing the same wrong order
    // would still undo each other. Word 24 must hold entry 8's hue and word 47 entry 7's value.
    EXPECT_EQ(words[0], 0 * 10 + hsvHue);
    EXPECT_EQ(words[24], 8 * 10 + hsvHue);
    EXPECT_EQ(words[47], 7 * 10 + hsvValue);

    int16_t back[paletteFileEntryCount][3] = {};
    takeApartPaletteFile(words, back);
    for (int e = 0; e < paletteFileEntryCount; ++e)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(back[e][c], entries[e][c]) << "entry " << e << ", component " << c;
}
