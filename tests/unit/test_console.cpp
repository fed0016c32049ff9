// Tests of the text screen and its console (pc98/text_screen) and of the console log: byte
// streams written through the DOS console path and the screen rows they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fake_host.h"
#include "log_file.h"
#include "pc98/console_log.h"
#include "pc98/dos_crt.h"
#include "pc98/keyboard.h"
#include "pc98/text_screen.h"

namespace {

using namespace pc98;
using text::Cell;

// A row of the screen as bytes: a single cell gives its character, the halves of a double-byte
// character its lead and trail byte.
std::string chars(int row) {
    std::string out;
    for (int c = 1; c <= text::columns; ++c) {
        const Cell& cell = text::cell(row, c);
        uint16_t code = cell.code;
        out += static_cast<char>(cell.part == text::Part::Left ? code >> 8 : code & 0xFF);
    }
    return out;
}

// The parts of a row: S single, L left half, R right half.
std::string parts(int row) {
    std::string out;
    for (int c = 1; c <= text::columns; ++c) {
        text::Part p = text::cell(row, c).part;
        out += p == text::Part::Left ? 'L' : (p == text::Part::Right ? 'R' : 'S');
    }
    return out;
}

// The attributes of columns from..to of a row, in hex.
std::string attrs(int row, int from, int to) {
    std::string out;
    char buf[4];
    for (int c = from; c <= to; ++c) {
        std::snprintf(buf, sizeof buf, "%02X ", text::cell(row, c).attribute);
        out += buf;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

std::string hex(const std::vector<int>& bytes) {
    std::string out;
    char buf[4];
    for (int b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        out += buf;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

// Text padded with `fill` to a whole row.
std::string line(const std::string& start, char fill = ' ') {
    return start + std::string(text::columns - start.size(), fill);
}

std::string cursor() {
    return std::to_string(text::cursorRow()) + "," + std::to_string(text::cursorColumn());
}

// Console output exactly as given (no CR inserted before LF).
void raw(const std::string& bytes) {
    text::write(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}

// Console output through DOS, in text mode.
void con(const std::string& bytes) {
    conWrite(bytes.data(), static_cast<int>(bytes.size()));
}

const std::string hiraganaA = "\x82\xA0"; // あ
const std::string hiraganaI = "\x82\xA2"; // い
const std::string hiraganaU = "\x82\xA4"; // う
const std::string hiraganaE = "\x82\xA6"; // え

class Console : public ::testing::Test {
  protected:
    void SetUp() override { test::powerOn(host); }
    test::FakeHost host;
};

TEST_F(Console, StartsClearWithTheCursorHomeAndTheKeyLineShown) {
    con("x");
    test::powerOn(host);
    EXPECT_EQ("1,1", cursor());
    EXPECT_TRUE(text::cursorVisible());
    EXPECT_TRUE(text::functionKeyLineShown());
    EXPECT_EQ(text::attrNormal, text::currentAttribute());
    std::string plain = "E1";
    for (int c = 2; c <= text::columns; ++c) plain += " E1";
    for (int r = 1; r <= text::rows; ++r) {
        EXPECT_EQ(line(""), chars(r)) << "row " << r;
        EXPECT_EQ(plain, attrs(r, 1, text::columns)) << "row " << r;
    }
}

TEST_F(Console, ClearScreenBlanksEveryCellAndHomesTheCursor) {
    for (const char* clear : {"\x1b[2J", "\x1b*"}) {
        SCOPED_TRACE(testing::PrintToString(clear));
        con("\x1b[5mblink\x1b[31m" + hiraganaA + "\nsecond\x1b[m");
        con(clear);
        EXPECT_EQ("1,1", cursor());
        for (int r = 1; r <= 2; ++r) {
            EXPECT_EQ(line(""), chars(r));
            EXPECT_EQ(line("", 'S'), parts(r));
            EXPECT_EQ("E1 E1 E1 E1 E1 E1", attrs(r, 1, 6));
        }
    }
}

TEST_F(Console, EraseInLineLeavesTheCursorWhereItWas) {
    struct Case {
        const char* sequence;
        std::string row;
    };
    const Case cases[] = {
        {"\x1b[2K", ""},
        {"\x1b[K", "ABCD"},
        {"\x1b[0K", "ABCD"},
        {"\x1b[1K", "     FGHIJ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.sequence));
        con("\x1b[2J\x1b[3;1H\x1b[7mABCDEFGHIJ\x1b[m\x1b[3;5H");
        con(c.sequence);
        EXPECT_EQ(line(c.row), chars(3));
        EXPECT_EQ("3,5", cursor());
        EXPECT_EQ("E1", attrs(3, 5, 5)); // erased cells are plain blanks
    }
}

TEST_F(Console, EraseInDisplayFromAndToTheCursor) {
    struct Case {
        const char* sequence;
        const char* rows[3];
    };
    const Case cases[] = {
        {"\x1b[J", {"AAAA", "BB", ""}},
        {"\x1b[1J", {"", "   BBBB", "CCCC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.sequence));
        con("\x1b[2JAAAA\nBBBBBBB\nCCCC\x1b[2;3H");
        con(c.sequence);
        for (int r = 0; r < 3; ++r) EXPECT_EQ(line(c.rows[r]), chars(r + 1)) << "row " << r + 1;
        EXPECT_EQ("2,3", cursor());
    }
}

TEST_F(Console, EraseInLineBlanksTheOtherHalfOfACutDoubleByteCharacter) {
    // The cursor on the right half of い.
    con(hiraganaA + hiraganaI + hiraganaU + "\x1b[1;4H\x1b[K");
    EXPECT_EQ(line(hiraganaA), chars(1));
    EXPECT_EQ(line("LR", 'S'), parts(1));
}

TEST_F(Console, CursorPositioningAndMoves) {
    struct Case {
        const char* sequence;
        const char* where;
    };
    const Case cases[] = {
        {"\x1b[5;10H", "5,10"},
        {"\x1b[5;10f", "5,10"},
        {"\x1b[H", "1,1"},
        {"\x1b[;7H", "1,7"},
        {"\x1b[12H", "12,1"},
        {"\x1b[0;0H", "1,1"},
        {"\x1b[99;99H", "24,80"},
        {"\x1b[25;1H", "24,1"},
        {"\x1b[10;20H\x1b[3A", "7,20"},
        {"\x1b[10;20H\x1b[A", "9,20"},
        {"\x1b[10;20H\x1b[4B", "14,20"},
        {"\x1b[10;20H\x1b[5C", "10,25"},
        {"\x1b[10;20H\x1b[6D", "10,14"},
        {"\x1b[10;20H\x1b[30A", "1,20"},
        {"\x1b[10;20H\x1b[30B", "24,20"},
        {"\x1b[10;20H\x1b[90C", "10,80"},
        {"\x1b[10;20H\x1b[90D", "10,1"},
        {"\x1b[4;8H\x1b[s\x1b[20;30H\x1b[u", "4,8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.sequence));
        con("\x1b[H");
        con(c.sequence);
        EXPECT_EQ(c.where, cursor());
    }
    con("\x1b[>1h\x1b[99;99H");
    EXPECT_EQ("25,80", cursor()) << "row 25 is a normal row while the key line is hidden";
}

TEST_F(Console, CursorVisibility) {
    con("\x1b[>5h");
    EXPECT_FALSE(text::cursorVisible());
    con("\x1b[>5l");
    EXPECT_TRUE(text::cursorVisible());
}

TEST_F(Console, HidingAndShowingTheFunctionKeyLine) {
    con("\x1b[>1h");
    EXPECT_FALSE(text::functionKeyLineShown());
    con("\x1b[25;10Hbottom");
    EXPECT_EQ(line("         bottom"), chars(25));
    EXPECT_EQ("25,16", cursor());
    con("\x1b[>1l");
    EXPECT_TRUE(text::functionKeyLineShown());
    EXPECT_EQ("24,16", cursor());
}

TEST_F(Console, CursorReportGoesIntoConsoleInputAsOneUnitAfterTypedKeys) {
    con("\x1b[>1h\x1b[25;19H");
    typeBytes(reinterpret_cast<const uint8_t*>("ab"), 2);
    con("\x1b[6n");
    std::vector<int> got;
    while (conKbhit()) got.push_back(conGetch());
    EXPECT_EQ("61 62 1B 5B 32 35 3B 31 39 52", hex(got));
    EXPECT_EQ("25,19", cursor());
    EXPECT_EQ(line(""), chars(25)) << "the report is not shown";
}

TEST_F(Console, CursorReportUsesTwoDigitsEach) {
    con("\x1b[3;7H\x1b[6n");
    std::vector<int> got;
    while (conKbhit()) got.push_back(conGetch());
    EXPECT_EQ("1B 5B 30 33 3B 30 37 52", hex(got));
}

TEST_F(Console, SelectGraphicRenditionSetsTheWholeAttribute) {
    struct Case {
        const char* sequence;
        uint8_t attribute;
    };
    const Case cases[] = {
        {"\x1b[m", 0xE1},           {"\x1b[0m", 0xE1},          {"\x1b[2m", 0xF1},
        {"\x1b[4m", 0xE9},          {"\x1b[5m", 0xE3},          {"\x1b[7m", 0xE5},
        {"\x1b[8m", 0xE0},          {"\x1b[30m", 0x01},         {"\x1b[31m", 0x41},
        {"\x1b[32m", 0x81},         {"\x1b[33m", 0xC1},         {"\x1b[34m", 0x21},
        {"\x1b[35m", 0x61},         {"\x1b[36m", 0xA1},         {"\x1b[37m", 0xE1},
        {"\x1b[40m", 0x05},         {"\x1b[41m", 0x45},         {"\x1b[42m", 0x85},
        {"\x1b[43m", 0xC5},         {"\x1b[44m", 0x25},         {"\x1b[45m", 0x65},
        {"\x1b[46m", 0xA5},         {"\x1b[47m", 0xE5},         {"\x1b[5;33m", 0xC3},
        {"\x1b[7;36m", 0xA5},       {"\x1b[5;7;4;2;37m", 0xFF}, {"\x1b[7;36m\x1b[37m", 0xE1},
        {"\x1b[5;31m\x1b[m", 0xE1}, {"\x1b[7;0;32m", 0x81},     {"\x1b[99;31;3m", 0x41},
        {"\x1b[8;34m", 0x20},       {"\x1b[5;;7m", 0xE5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.sequence));
        con("\x1b[H\x1b[m");
        con(std::string(c.sequence) + "X");
        char want[4];
        std::snprintf(want, sizeof want, "%02X", c.attribute);
        EXPECT_EQ(want, attrs(1, 1, 1));
        EXPECT_EQ(c.attribute, text::currentAttribute());
        EXPECT_EQ('X', text::cell(1, 1).code);
    }
}

TEST_F(Console, ControlCodes) {
    struct Case {
        const char* bytes;
        const char* row1;
        const char* row2;
        const char* where;
    };
    const Case cases[] = {
        {"abc\rX", "Xbc", "", "1,2"},
        {"abc\nX", "abc", "   X", "2,5"},
        {"abc\b\bX", "aXc", "", "1,3"},
        {"a\b\b\bX", "X", "", "1,2"},
        {"\tX", "        X", "", "1,10"},
        {"abcdefgh\tX", "abcdefgh        X", "", "1,18"},
        {"a\001\002\016\037\177b", "ab", "", "1,3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        con("\x1b[2J");
        raw(c.bytes);
        EXPECT_EQ(line(c.row1), chars(1));
        EXPECT_EQ(line(c.row2), chars(2));
        EXPECT_EQ(c.where, cursor());
    }
}

TEST_F(Console, TabStopsAtColumnEighty) {
    con("\x1b[1;75H\t");
    EXPECT_EQ("1,80", cursor());
    con("\t");
    EXPECT_EQ("1,80", cursor());
}

TEST_F(Console, BellRingsTheHostAndShowsNothing) {
    con("a\ab\a");
    EXPECT_EQ(2, host.bells);
    EXPECT_EQ(line("ab"), chars(1));
}

TEST_F(Console, WrapsAtOnceAfterColumnEighty) {
    con(std::string(80, 'x'));
    EXPECT_EQ("2,1", cursor());
    con("y");
    EXPECT_EQ(line("", 'x'), chars(1));
    EXPECT_EQ(line("y"), chars(2));
}

TEST_F(Console, HalfWidthKatakanaTakeOneCell) {
    con("\xB1\xDF\xA1");
    EXPECT_EQ(line("\xB1\xDF\xA1"), chars(1));
    EXPECT_EQ(line("", 'S'), parts(1));
    EXPECT_EQ("1,4", cursor());
}

TEST_F(Console, DoubleByteCharactersTakeTwoCells) {
    con("\x1b[31m" + hiraganaA + "z" + hiraganaI);
    EXPECT_EQ(line(hiraganaA + "z" + hiraganaI), chars(1));
    EXPECT_EQ(line("LRSLR", 'S'), parts(1));
    EXPECT_EQ("41 41 41 41 41 E1", attrs(1, 1, 6));
    EXPECT_EQ(0x82A0, text::cell(1, 1).code);
    EXPECT_EQ(0x82A0, text::cell(1, 2).code);
    EXPECT_EQ("1,6", cursor());
}

TEST_F(Console, DoubleByteCharacterAtTheRightEdge) {
    con("\x1b[1;79H" + hiraganaA);
    EXPECT_EQ(line(std::string(78, ' ') + hiraganaA), chars(1));
    EXPECT_EQ(line(std::string(78, 'S') + "LR"), parts(1));
    EXPECT_EQ("2,1", cursor()) << "a character ending on column 80 wraps at once";

    con("\x1b[2J\x1b[1;79Hx" + hiraganaI);
    EXPECT_EQ(line(std::string(78, ' ') + "x "), chars(1)) << "column 80 stays blank";
    EXPECT_EQ(line("", 'S'), parts(1));
    EXPECT_EQ(line(hiraganaI), chars(2));
    EXPECT_EQ(line("LR", 'S'), parts(2));
    EXPECT_EQ("2,3", cursor());
}

TEST_F(Console, OverwritingHalfADoubleByteCharacterBlanksTheOtherHalf) {
    struct Case {
        std::string overwrite;
        std::string row;
        std::string parts;
    };
    const Case cases[] = {
        {"\x1b[1;1Hx", "x " + hiraganaI + hiraganaU, "SSLRLR"},
        {"\x1b[1;2Hx", " x" + hiraganaI + hiraganaU, "SSLRLR"},
        {"\x1b[1;2H" + hiraganaE, " " + hiraganaE + " " + hiraganaU, "SLRSLR"},
        {"\x1b[1;3H" + hiraganaE, hiraganaA + hiraganaE + hiraganaU, "LRLRLR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.overwrite));
        con("\x1b[2J" + hiraganaA + hiraganaI + hiraganaU);
        con(c.overwrite);
        EXPECT_EQ(line(c.row), chars(1));
        EXPECT_EQ(line(c.parts, 'S'), parts(1));
    }
}

TEST_F(Console, BytesThatAreNoCharacterShowAsOneBlankCellEach) {
    struct Case {
        std::string bytes;
        std::string row;
        const char* where;
    };
    const Case cases[] = {
        {"a\200b", "a b", "1,4"},
        {"a\240b", "a b", "1,4"},
        {"a\375\376\377b", "a   b", "1,6"},
        // A lead byte before a byte that cannot follow it; that byte keeps its own meaning.
        {"a\x82!b", "a !b", "1,5"},
        {"a\x82\377b", "a  b", "1,5"},
        {"a\x82\rb", "b ", "1,2"},
        {"a\x82\x1b[Cb", "a  b", "1,5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        con("\x1b[2J\x1b[32m");
        raw(c.bytes);
        EXPECT_EQ(line(c.row), chars(1));
        EXPECT_EQ(c.where, cursor());
    }
    con("\x1b[2J\x1b[32m\x80");
    EXPECT_EQ("81", attrs(1, 1, 1)) << "the blank cell takes the current attribute";
}

TEST_F(Console, ScrollsRowsOneToTwentyFourWhileTheKeyLineIsShown) {
    for (int r = 1; r <= 24; ++r) con("\x1b[" + std::to_string(r) + ";1Hline " + std::to_string(r));
    Cell keyLineBefore[text::columns];
    text::functionKeyLine(keyLineBefore);
    con("\n");
    EXPECT_EQ("24,1", cursor());
    EXPECT_EQ(line("line 2"), chars(1));
    EXPECT_EQ(line("line 24"), chars(23));
    EXPECT_EQ(line(""), chars(24));
    EXPECT_EQ(line(""), chars(25));
    con(std::string(80, 'w') + "v");
    EXPECT_EQ(line("line 3"), chars(1)) << "wrapping on the bottom row scrolls too";
    EXPECT_EQ(line("", 'w'), chars(23));
    EXPECT_EQ(line("v"), chars(24));
    EXPECT_EQ(line(""), chars(25));
    Cell keyLineAfter[text::columns];
    text::functionKeyLine(keyLineAfter);
    for (int c = 0; c < text::columns; ++c)
        EXPECT_EQ(keyLineBefore[c].code, keyLineAfter[c].code) << "column " << c + 1;
}

TEST_F(Console, ScrollsAllTwentyFiveRowsWhileTheKeyLineIsHidden) {
    con("\x1b[>1h");
    for (int r = 1; r <= 25; ++r) con("\x1b[" + std::to_string(r) + ";1Hline " + std::to_string(r));
    con("\n");
    EXPECT_EQ("25,1", cursor());
    EXPECT_EQ(line("line 2"), chars(1));
    EXPECT_EQ(line("line 25"), chars(24));
    EXPECT_EQ(line(""), chars(25));
    EXPECT_EQ("E1 E1", attrs(25, 1, 2));
}

TEST_F(Console, SequencesAndCharactersSplitAcrossWrites) {
    raw("\x1b");
    raw("[");
    raw("5;1");
    raw("0H");
    EXPECT_EQ("5,10", cursor());
    raw("\x1b[3");
    raw("1mX\x82");
    EXPECT_EQ("5,11", cursor()) << "a lone lead byte waits for its trail byte";
    raw("\xA0");
    EXPECT_EQ(line(std::string(9, ' ') + "X" + hiraganaA), chars(5));
    EXPECT_EQ("41 41 41", attrs(5, 10, 12));
}

TEST_F(Console, UnknownAndMalformedSequencesAreSwallowed) {
    const char* cases[] = {
        "\x1b[?25hA",    "\x1b[5;3xA",  "\x1b=A",
        "\x1b[12\001A",  "\x1b[1 qA",   "\x1b[>3hA",
        "\x1b[>5zA",     "\x1b[3nA",    "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17mA",
        "\x1b[7\x1b[mA", "\x1b\x1b[mA", // an ESC in the middle starts the sequence again
    };
    for (const char* c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        con("\x1b[2J");
        con(c);
        EXPECT_EQ(line("A"), chars(1));
        EXPECT_EQ("1,2", cursor());
        EXPECT_EQ("E1", attrs(1, 1, 1));
        EXPECT_TRUE(text::cursorVisible());
        EXPECT_TRUE(text::functionKeyLineShown());
        EXPECT_TRUE(keyboard::empty());
    }
}

// The 80 cells of the key line as bytes and as attributes.
std::string keyLineChars(const Cell* cells) {
    std::string out;
    for (int c = 0; c < text::columns; ++c) out += static_cast<char>(cells[c].code & 0xFF);
    return out;
}

std::string keyLineAttrs(const Cell* cells) {
    std::string out;
    for (int c = 0; c < text::columns; ++c) out += cells[c].attribute == 0xE5 ? 'r' : '.';
    return out;
}

TEST_F(Console, FunctionKeyLineShowsTheLabelsOfTheInstalledTable) {
    Cell cells[text::columns];
    text::functionKeyLine(cells);
    //                  F1     F2     F3     F4     F5       F6     F7     F8     F9     F10
    EXPECT_EQ(line(" S      T      U      V      W        E      J      P      Q      Z"),
              keyLineChars(cells));
    EXPECT_EQ(line(".rrrrrr.rrrrrr.rrrrrr.rrrrrr.rrrrrr...rrrrrr.rrrrrr.rrrrrr.rrrrrr.rrrrrr", '.'),
              keyLineAttrs(cells));

    uint8_t table[keyboard::keyTableSize] = {};
    const char f1[] = "\033dir\rABCDEFG";
    std::copy(f1, f1 + sizeof f1 - 1, table);
    const char f10[] = "abcdefghijklmnop"; // a full field without a NUL
    std::copy(f10, f10 + 16, table + 9 * 16);
    keyboard::writeKeyTable(table);
    text::functionKeyLine(cells);
    EXPECT_EQ(line(" dirABC                                                           abcdef"),
              keyLineChars(cells));
    EXPECT_EQ(line(".rrrrrr.rrrrrr.rrrrrr.rrrrrr.rrrrrr...rrrrrr.rrrrrr.rrrrrr.rrrrrr.rrrrrr", '.'),
              keyLineAttrs(cells));
}

TEST(ConsoleLog, RecordsEveryConsoleByteExactly) {
    const std::string path = ::testing::TempDir() + "console_log_test.bin";
    {
        test::LogFile log(path);
        test::FakeHost host;
        pc98::Config config;
        config.consoleLogStream = log.stream();
        test::powerOn(host, config);
        con("one\n\x1b[2J\x82\xA0\xFF");
        consolelog::flush();
        consolelog::close();
        con("after close");
    }
    std::ifstream in(path, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::string("one\r\n\x1b[2J\x82\xA0\xFF"), got);
    std::remove(path.c_str());
}

} // namespace
