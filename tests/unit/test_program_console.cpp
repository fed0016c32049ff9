// Tests of the program's console output: attribute sequences, the menu bar and its counter, the
// bell, the message box, emptying the message line, and the Shift-JIS bytes of texts written as
// UTF-8 in the sources.
#include "program_test.h"

#include "app/key_table.h"
#include "console/ask_key.h"
#include "console/bell.h"
#include "console/escape_sequences.h"
#include "console/menu_bar.h"
#include "console/message_line.h"
#include "console/sjis_text.h"
#include "console/text_attribute.h"
#include "hair/hair_table.h"
#include "pc98/dos_crt.h"
#include "pc98/video.h"
#include "picture/palette.h"
#include "platform/lio.h"

namespace {

using namespace programtest;
using pc98::Key;

// Fixture for tests that read the program's output in two ways: the bytes sent to the console
// since a mark, and the cells that end up on the text screen. A test that checks only bytes can
// still miss a wrong cell, so several check both.
class ProgramConsole : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        hideFunctionKeyLine(); // row 25 belongs to the program, as during the run
        // A fatal failure here makes googletest skip the test body, so no test draws without the
        // graphics installed.
        ASSERT_EQ(1, lioInstall());
        // The mark comes last, so that whatever the set-up wrote is not counted as a test's
        // output.
        setMark();
    }
};

// Attribute bytes of columns from..to of a row, in hex.
std::string attributes(int row, int from, int to) {
    // Columns count from 1 and `to` is included: 74 to 79 gives six bytes, as in "81 81 81 81 81
    // 81".
    std::string bytes;
    for (int c = from; c <= to; ++c) bytes += static_cast<char>(pc98::text::cell(row, c).attribute);
    return hex(bytes);
}

TEST_F(ProgramConsole, AttributeSequences) {
    // The top three bits choose the colour and 0x02, 0x04, 0x08 and 0x10 add 5, 7, 4 and 2, in
    // that order, before it. 195 is 0xC3: 0xC0 gives 33, 0x02 gives 5, and bit 0 adds nothing,
    // hence "5;33".
    const struct {
        int attribute;
        const char* sequence;
    } cases[] = {
        {0, "\x1b[30m"},
        {255, "\x1b[5;7;4;2;37m"},
        {225, "\x1b[37m"},
        {227, "\x1b[5;37m"},
        {195, "\x1b[5;33m"},
        {165, "\x1b[7;36m"},
        {129, "\x1b[32m"},
        {65, "\x1b[31m"},
        {33, "\x1b[34m"},
        // Each modifier bit alone, and each colour number.
        {0x02, "\x1b[5;30m"},
        {0x04, "\x1b[7;30m"},
        {0x08, "\x1b[4;30m"},
        {0x10, "\x1b[2;30m"},
        {0x20, "\x1b[34m"},
        {0x40, "\x1b[31m"},
        {0x60, "\x1b[35m"},
        {0x80, "\x1b[32m"},
        {0xA0, "\x1b[36m"},
        {0xC0, "\x1b[33m"},
        {0xE0, "\x1b[37m"},
    };
    for (const auto& c : cases) {
        setTextAttribute(c.attribute);
        // No mark is set inside the loop, so this relies on sinceMark() also moving the mark on to
        // the end of what it returned.
        EXPECT_EQ(hex(c.sequence), hex(sinceMark())) << "attribute " << c.attribute;
    }
}

TEST_F(ProgramConsole, AttributeBitZeroChangesNothing) {
    for (int a = 0; a < 256; a += 2) {
        setTextAttribute(a);
        const std::string even = sinceMark();
        setTextAttribute(a + 1);
        ASSERT_EQ(hex(even), hex(sinceMark())) << "attribute " << a << " and " << a + 1;
    }
}

TEST_F(ProgramConsole, MenuBarShowsTheLabelsAtTheirColumnsAndTheCounter) {
    const struct {
        int count;
        const char* digits;
    } cases[] = {{0, "000"}, {7, "007"}, {500, "500"}};
    // Label i from its column on, six columns each; the counter from column 74.
    const char* const labels[10] = {" 成長 ", "毛密度", "ちぢれ", " 速度 ", "毛の色",
                                    "全消去", "絵読込", "毛保存", "ﾊﾟﾚｯﾄ ", " 終了 "};
    // Counted from 1 as on the screen; the string positions below are one less.
    const int columns[10] = {2, 9, 16, 23, 30, 39, 46, 53, 60, 67};
    for (const auto& c : cases) {
        clearScreen();
        hairCount = static_cast<int16_t>(c.count);
        showMenuBar();
        // Starting from a full row of blanks in 0xE1 also catches stray characters between the
        // labels and after the counter.
        std::string row(80, ' ');
        std::string attrs(80, '\xE1');
        for (int i = 0; i < 10; ++i) {
            const std::string label = sjis(labels[i]);
            // Six bytes, not characters: a kanji takes two and a half-width katakana one, so " 成長
            // " is 1 + 4 + 1. A label of another length would make replace() shift the rest of the
            // expected row.
            ASSERT_EQ(6u, label.size()) << labels[i];
            row.replace(columns[i] - 1, 6, label);
            attrs.replace(columns[i] - 1, 6, std::string(6, '\xA5'));
        }
        // Three bytes of label and three digits fill columns 74 to 79; column 80 stays blank.
        row.replace(73, 6, sjis("毛:") + c.digits);
        EXPECT_EQ(hex(row), hex(rowBytes(25))) << "count " << c.count;
        EXPECT_EQ(hex(attrs), attributes(25, 1, 80)) << "count " << c.count;
        EXPECT_EQ(0xE1, pc98::text::currentAttribute());
    }
}

TEST_F(ProgramConsole, HairCountUsesTheAttributeInForce) {
    hairCount = 42;
    setTextAttribute(129);
    // Marked after the attribute is set, so that the expected bytes hold only the cursor move and
    // the text.
    setMark();
    showHairCount();
    EXPECT_EQ(hex("\x1b[25;74H" + sjis("毛:") + "042"), hex(sinceMark()));
    EXPECT_EQ("81 81 81 81 81 81", attributes(25, 74, 79));
}

TEST_F(ProgramConsole, BeepWritesOneBellPerCount) {
    const struct {
        int count;
        const char* bytes;
    } cases[] = {{0, ""}, {-1, ""}, {3, "\a\a\a"}, {1, "\a"}};
    for (const auto& c : cases) {
        // The host's bell count runs on through the cases, so only the difference belongs to this
        // call.
        const int bellsBefore = host.bells;
        beep(c.count);
        EXPECT_EQ(hex(c.bytes), hex(sinceMark())) << "count " << c.count;
        EXPECT_EQ(static_cast<int>(std::string(c.bytes).size()), host.bells - bellsBefore);
    }
}

TEST_F(ProgramConsole, AskKeyShowsPercentSignsAsTheyAreAndReturnsTheFirstKey) {
    hairCount = 7;
    std::string shown, shownAttributes;
    // The screen has to be read during the wait, since askKey draws the menu bar back before it
    // returns. A filled `shown` tells a second call that the keys were already given.
    host.feed = [&] {
        if (!shown.empty()) return false;
        shown = rowBytes(25, 1, 16);
        shownAttributes = attributes(25, 1, 16);
        pc98::pressKey(Key::Esc);
        // A second key is left waiting to show that askKey takes only one; the conGetch() at the
        // end must still find it.
        pc98::pressKey(Key::Return);
        return true;
    };
    EXPECT_EQ(27, askKey("100%d%s", " 50% %n"));
    EXPECT_EQ(hex("100%d%s: 50% %n "), hex(shown));
    // Eight cells for "100%d%s:" in 0x81, seven for " 50% %n" in 0xE3, then one blank cell in
    // 0xE1.
    EXPECT_EQ("81 81 81 81 81 81 81 81 E3 E3 E3 E3 E3 E3 E3 E1", shownAttributes);

    // The menu bar drawn back: the same bytes showMenuBar writes.
    setMark();
    showMenuBar();
    const std::string menu = sinceMark();
    const std::string all = console();
    // The menu bytes come twice: once from askKey restoring the bar, once from the test's own
    // showMenuBar() call.
    const std::string expected =
        "\x1b[2J\x1b[25;1H\x1b[32m100%d%s:\x1b[5;37m 50% %n\x1b[37m\x1b[2K" + menu + menu;
    EXPECT_EQ(hex(expected), hex(all.substr(all.size() - expected.size())));
    EXPECT_EQ(0xE1, pc98::text::currentAttribute());
    EXPECT_EQ(13, pc98::conGetch()) << "askKey read exactly one key";
}

TEST_F(ProgramConsole, AskKeyReturnsFunctionKeyCodesUnfiltered) {
    const struct {
        Key key;
        int code;
    } cases[] = {{Key::F1, 2}, {Key::F10, 28}, {Key::Up, 5}, {Key::Esc, 27}, {Key::Return, 13}};
    // The program's key table, as during the run.
    writeFunctionKeyCodes();
    installKeyTable();
    for (const auto& c : cases) {
        // Arranged before the call, because askKey does not return until it has a key.
        pressWhenWaiting({c.key});
        EXPECT_EQ(c.code, askKey("a", "b")) << "key " << static_cast<int>(c.key);
    }
}

TEST_F(ProgramConsole, ClearMessageLineEmptiesTheTextScreenAndTheBand) {
    // Text on every row, graphics in colour 5 everywhere, colour 0 shown as white.
    for (int row = 1; row <= 25; ++row) pc98::conPrintf("\x1b[%d;1Hrow %d text", row, row);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) pc98::video::setPixel(pc98::video::page(0), x, y, 5);
    setPaletteRegister(0, 15, 15, 15);

    clearMessageLine();
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(std::string(80, ' '), rowBytes(row)) << row;
    EXPECT_EQ(25, pc98::text::cursorRow());
    EXPECT_EQ(1, pc98::text::cursorColumn());
    // Counting the wrong pixels gives one failure with a total instead of up to 256000 messages.
    int wrong = 0;
    // Row 25 covers the 16 lines from 24 x 16 = 384 to 399.
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x)
            wrong += pc98::video::pixel(pc98::video::page(0), x, y) != (y >= 384 ? 0 : 5);
    EXPECT_EQ(0, wrong) << "pixels outside colour 0 in y 384-399 or not colour 5 above";
    EXPECT_EQ(15, pc98::video::paletteEntry(0).red) << "the palette is left alone";
}

TEST_F(ProgramConsole, ShiftJisTextsHaveTheirExactBytes) {
    const struct {
        const char* converted;
        const char* utf8;
        const char* bytes; // hex, where given
    } cases[] = {
        {"毛:"_sj, "毛:", "96 D1 3A"},
        {"｡ﾟ"_sj, "｡ﾟ", "A1 DF"}, // the first and the last half-width katakana
        {"ﾊﾟﾚｯﾄ "_sj, "ﾊﾟﾚｯﾄ ", "CA DF DA AF C4 20"},
        {" 何かキーを押してください."_sj, " 何かキーを押してください.", nullptr},
        {"完了しました。"_sj, "完了しました。", "8A AE 97 B9 82 B5 82 DC 82 B5 82 BD 81 42"},
        {"mouse.sys が組み込まれていない."_sj, "mouse.sys が組み込まれていない.", nullptr},
        {"ASCII ~!%"_sj, "ASCII ~!%", "41 53 43 49 49 20 7E 21 25"},
        {""_sj, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex(sjis(c.utf8)), hex(c.converted)) << c.utf8;
        // Both conversions could be wrong in the same way, so some texts are also held against
        // bytes written out by hand.
        if (c.bytes) {
            EXPECT_EQ(c.bytes, hex(c.converted)) << c.utf8;
        }
    }
}

} // namespace
