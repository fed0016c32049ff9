// Tests of the line editor and its character model: Shift-JIS text counted in characters, the
// field drawn padded to its width, the keys, typed characters, accepting and cancelling.
#include "program_test.h"

#include <cstring>

#include "app/editor.h"
#include "console/cursor_query.h"
#include "console/text_chars.h"
#include "dialogs/line_editor.h"
#include "pc98/dos_crt.h"

namespace {

using namespace programtest;

// Shift-JIS bytes: あ is 82 A0, 漢 is 8A BF; ｱ (half-width) is B1.
const std::string a2 = "\x82\xA0";
const std::string kan = "\x8A\xBF";

TEST(TextChars, CountAndCopyByCharacters) {
    const struct {
        std::string text;
        int chars;                 // countChars
        int n, charsInN, bytesOfN; // countCharsInBytes(n), bytesOfChars(n)
    } cases[] = {
        {"abc", 3, 2, 2, 2},
        {"", 0, 3, 0, 0},
        {"a" + a2 + "b", 3, 2, 1, 3},     // the trail of あ lies beyond byte 1
        {a2 + kan, 2, 3, 1, 4},           // bytesOfChars(3) of two characters: all of it
        {"\xB1\xB2" + a2, 3, 2, 2, 2},    // half-width katakana are one byte each
        {"ab\x82", 2, 3, 2, 2},           // a lone lead byte before the NUL is no character
        {"a\x82 b", 1, 4, 1, 1},          // a lead byte without a valid trail stops the scan
        {"\x81\x7F" + a2, 0, 4, 0, 0},    // 7Fh is no trail byte
        {"\x81\x80\x9F\xFC", 2, 4, 2, 4}, // 80h and FCh are
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.text));
        EXPECT_EQ(c.chars, countChars(c.text.c_str()));
        EXPECT_EQ(c.charsInN, countCharsInBytes(c.text.c_str(), c.n));
        EXPECT_EQ(c.bytesOfN, bytesOfChars(c.text.c_str(), c.n));
        char buffer[16];
        std::strcpy(buffer, c.text.c_str());
        EXPECT_EQ(buffer, copyChars(buffer, buffer, c.n)) << "in place";
        EXPECT_EQ(hex(c.text.substr(0, static_cast<size_t>(c.bytesOfN))), hex(buffer));
    }
}

class ProgramLineEditor : public ProgramTest {
  protected:
    // Row 25 freed from the function-key line, as the program's start-up leaves it.
    void SetUp() override {
        ProgramTest::SetUp();
        freeRow25();
    }
    void freeRow25() { pc98::conPrintf("\x1b[>1h"); }
    // Keys delivered one at a time whenever the editor waits for one.
    void keysWhenWaiting(const std::string& keys) {
        typed = keys;
        at = 0;
        host.feed = [this] {
            if (at >= typed.size()) return false;
            const auto b = static_cast<uint8_t>(typed[at++]);
            pc98::typeBytes(&b, 1);
            return true;
        };
    }
    std::string typed;
    size_t at = 0;
};

// The control codes of the keys, as the program's key table delivers them.
const std::string home = "\x01", end = "\x11", right = "\x04", left = "\x13", bs = "\x08",
                  del = "\x07", ins = "\x12", ret = "\x0D", esc = "\x1B", up = "\x05",
                  rollDown = "\x1A";

std::string times(int n, const std::string& key) {
    std::string out;
    for (int i = 0; i < n; ++i) out += key;
    return out;
}

TEST_F(ProgramLineEditor, KeysAndFieldsGiveTheTextAndTheKeyExpected) {
    const struct {
        const char* name;
        std::string text;
        int column, width;
        std::string keys;
        std::string firstField; // the padded field as first drawn
        int result;
        std::string accepted; // the caller's buffer afterwards
    } cases[] = {
        {"empty: width spaces, SHIFT+HOME stays at 1", "", 10, 10, end + "Z" + ret,
         std::string(10, ' '), 13, "Z"},
        {"accepted at once", "", 10, 10, up, std::string(10, ' '), 5, ""},
        {"longer than the field: cut", "ABCDEFGHIJKL", 10, 5, ret, "ABCDE", 13, "ABCDE"},
        {"longer than the field, cancelled: kept whole", "ABCDEFGHIJKL", 10, 5, esc, "ABCDE", 27,
         "ABCDEFGHIJKL"},
        {"a double-byte character crossing the end is dropped whole", "abc" + a2, 10, 4, ret,
         "abc ", 13, "abc"},
        {"X at position 8 of abc", "abc", 10, 10, times(7, right) + "X" + ret, "abc       ", 13,
         "abc    X"},
        {"right stops at the last character", "abc", 10, 10, times(12, right) + "Y" + ret,
         "abc       ", 13, "abc      Y"},
        {"leading and inner spaces stay", "  a b  ", 10, 10, rollDown, "  a b     ", 26, "  a b"},
        {"BS at 1 does nothing", "abc", 10, 10, bs + ret, "abc       ", 13, "abc"},
        {"BS deletes before the cursor", "abc", 10, 10, right + right + bs + ret, "abc       ", 13,
         "ac"},
        {"DEL after the last character changes nothing", "ab", 10, 3, end + "c" + del + ret, "ab ",
         13, "abc"},
        {"DEL a double-byte character", "a" + a2 + "b", 10, 10, right + del + ret,
         "a" + a2 + "b      ", 13, "ab"},
        {"overwrite a double-byte character", "a" + a2 + "b", 10, 10, right + ins + "X" + ret,
         "a" + a2 + "b      ", 13, "aXb"},
        {"insert into a full field loses its last character", "abcde", 10, 5, "X" + ret, "abcde",
         13, "Xabcd"},
        {"a typed double-byte character", "ab", 10, 10, right + a2 + ret, "ab        ", 13,
         "a" + a2 + "b"},
        {"left goes back a character, not before the first", "abc", 10, 10,
         right + right + left + "X" + left + left + left + "Y" + "\x17", "abc       ", 23, "YaXbc"},
        {"DOWN accepts", "ab", 10, 10, "\x18", "ab        ", 24, "ab"},
        {"HOME goes back to the start", "ab", 10, 10, right + right + home + "Z" + ret,
         "ab        ", 13, "Zab"},
        {"width 0: nothing can be typed", "", 10, 0, "A" + ret, "", 13, ""},
        {"column 75 with width 20 is a field of 6", "", 75, 20, "ABCDEFGH" + ret,
         std::string(6, ' '), 13, "ABCDEF"},
        {"function-key codes and other codes are ignored", "q", 10, 10,
         std::string("\x02\x06\x0A\x0B\x0C\x0F\x14\x16\x19\x1C\x15\x7F\x80\xA0\xFD\x09") + ret,
         "q         ", 13, "q"},
        {"a typed % is a %", "", 10, 10, "%d%s" + ret, std::string(10, ' '), 13, "%d%s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        switchOn(config);
        freeRow25();
        char buffer[nameSize];
        std::memset(buffer, '#', sizeof buffer);
        std::memcpy(buffer, c.text.c_str(), c.text.size() + 1);
        char before[nameSize];
        std::memcpy(before, buffer, sizeof buffer);
        keysWhenWaiting(c.keys);
        setMark();
        int result = 0;
        ASSERT_EQ(-1, exitStatusOf([&] {
            result =
                editLine(static_cast<int16_t>(c.column), 25, static_cast<int16_t>(c.width), buffer);
        }));
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(at, typed.size()) << "every key was read";
        if (c.result == 27)
            EXPECT_EQ(0, std::memcmp(before, buffer, sizeof buffer)) << "left byte for byte";
        else
            EXPECT_EQ(hex(c.accepted), hex(buffer));
        const std::string bytes = sinceMark();
        const int field = std::min(c.width, 81 - c.column);
        const std::string firstDraw =
            fmt("\x1b[25;%dH\x1b[>5h", c.column) + c.firstField + "\x1b[>5l";
        EXPECT_EQ(0u, bytes.find(firstDraw)) << hex(bytes.substr(0, firstDraw.size() + 8));
        // At the end the shown text is blanked and the caller's text written in its place. (A
        // field that reaches column 80 scrolls the screen when its last column is written, as
        // the console does at the end of its last row; the dialogs end their fields at 79.)
        const std::string shown = c.result == 27 ? c.text : c.accepted;
        if (c.column + field - 1 < 80) {
            EXPECT_EQ(hex(shown),
                      hex(rowBytes(25, c.column, c.column + static_cast<int>(shown.size()) - 1)));
        }
        EXPECT_EQ(std::string::npos, bytes.find(fmt("\x1b[25;%dH", c.column + field + 1)))
            << "nothing beyond the field";
    }
}

TEST_F(ProgramLineEditor, IgnoredKeysDoNotRedraw) {
    char buffer[nameSize] = "q";
    keysWhenWaiting(std::string("\x02\x15\x7F") + ret);
    setMark();
    editLine(10, 25, 10, buffer);
    const std::string bytes = sinceMark();
    const std::string draw = "\x1b[>5h";
    EXPECT_EQ(bytes.find(draw), bytes.rfind(draw)) << "the field is written once";
}

TEST_F(ProgramLineEditor, AColumnOrRowBelowOneIsTheCursors) {
    pc98::conPrintf("\x1b[25;19H");
    char buffer[nameSize] = "";
    keysWhenWaiting("hi" + ret);
    editLine(0, 0, 10, buffer);
    EXPECT_STREQ("hi", buffer);
    EXPECT_EQ("hi", rowBytes(25, 19, 20));
    // Two questions: one for the column, one for the row.
    const std::string bytes = console();
    size_t questions = 0;
    for (size_t p = bytes.find("\x1b[6n"); p != std::string::npos; p = bytes.find("\x1b[6n", p + 1))
        ++questions;
    EXPECT_EQ(2u, questions);
}

TEST_F(ProgramLineEditor, ALeadByteTakesAnyKeyAsItsTrailAndEditingGoesOnSafely) {
    // 82h then a space: no valid pair, so the text stops being scanned there; the editor goes on
    // within its buffers and still accepts.
    char buffer[nameSize] = "ab";
    keysWhenWaiting(std::string("\x82 ") + "cd" + right + right + del + bs + ret);
    int result = 0;
    ASSERT_EQ(-1, exitStatusOf([&] { result = editLine(10, 25, 10, buffer); }));
    EXPECT_EQ(13, result);
    EXPECT_LE(std::strlen(buffer), 10u);
}

} // namespace
