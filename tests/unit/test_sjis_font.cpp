// Tests of the Shift-JIS conversion (pc98/sjis) and the embedded text font (pc98/font).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/sjis.h"
#include "pc98/font.h"

namespace {

using namespace pc98;

std::string hex(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

// UTF-8 of a code point below U+10000, built here so expectations do not come from the code
// under test.
std::string utf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// U+FFFD REPLACEMENT CHARACTER in UTF-8.
const std::string replacementUtf8 = "\xEF\xBF\xBD";

TEST(Sjis, ByteClassesAtTheirBoundaries) {
    struct Case {
        uint8_t byte;
        bool lead, trail;
        uint32_t single;
        bool printable;
    };
    const Case cases[] = {
        {0x00, false, false, 0x0000, false}, {0x1F, false, false, 0x001F, false},
        {0x20, false, false, 0x0020, true},  {0x3F, false, false, 0x003F, true},
        {0x40, false, true, 0x0040, true},   {0x5C, false, true, 0x005C, true},
        {0x7E, false, true, 0x007E, true},   {0x7F, false, false, 0x007F, false},
        {0x80, false, true, 0, false},       {0x81, true, true, 0, false},
        {0x9F, true, true, 0, false},        {0xA0, false, true, 0, false},
        {0xA1, false, true, 0xFF61, true},   {0xDF, false, true, 0xFF9F, true},
        {0xE0, true, true, 0, false},        {0xFC, true, true, 0, false},
        {0xFD, false, false, 0, false},      {0xFF, false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte " << std::hex << int(c.byte));
        EXPECT_EQ(pc98::sjis::isPrintableSingle(c.byte), c.printable);
        EXPECT_EQ(sjis::isLeadByte(c.byte), c.lead);
        EXPECT_EQ(sjis::isTrailByte(c.byte), c.trail);
        EXPECT_EQ(sjis::decodeSingle(c.byte), c.single);
    }
}

// Characters whose code and code point convert into each other in both directions.
TEST(Sjis, KnownCharactersConvertBothWays) {
    struct Case {
        const char* sjis;
        char32_t cp;
    };
    const Case cases[] = {
        {"\x82\xA0", U'あ'},     {"\x95\x5C", U'表'}, // trail byte 5Ch, a backslash
        {"\xB1", U'ｱ'},          {"\x5C", U'\\'},     {"~", U'~'},         {"\x81\x60", U'～'},
        {"\x81\x40", U'\u3000'}, {"\x88\x9F", U'亜'}, {"\xEA\xA4", U'熙'}, {"\x81\x5C", U'―'},
    };
    for (const Case& c : cases) {
        const std::string bytes = c.sjis;
        SCOPED_TRACE(testing::Message()
                     << "Shift-JIS " << hex(bytes) << ", U+" << std::hex << uint32_t(c.cp));
        const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
        EXPECT_EQ(bytes.size() == 2 ? sjis::decodeDouble(b[0], b[1]) : sjis::decodeSingle(b[0]),
                  c.cp);

        uint8_t out[2] = {};
        const int n = sjis::encode(c.cp, out);
        EXPECT_EQ(hex(std::string(reinterpret_cast<const char*>(out), n > 0 ? size_t(n) : 0)),
                  hex(bytes));

        EXPECT_EQ(hex(sjis::toUtf8(bytes)), hex(utf8(c.cp)));
        std::string back;
        EXPECT_TRUE(sjis::fromUtf8(utf8(c.cp), back));
        EXPECT_EQ(hex(back), hex(bytes));
    }
}

// Where CP932 has several codes for a character, all decode to it and the encoder's choice
// is the one written back; a few code points encode one way only.
TEST(Sjis, DuplicatesAndOneWayCodesEncodeAsTheEncoderChooses) {
    struct Case {
        char32_t cp;
        uint16_t encoded;
        std::vector<uint16_t> alsoDecoding;
    };
    const Case cases[] = {
        {U'≒', 0x81E0, {0x8790}},
        {U'∵', 0x81E6, {0x879A, 0xFA5B}},
        {U'￢', 0x81CA, {0xEEF9, 0xFA54}},
        {U'ⅰ', 0xEEEF, {0xFA40}},
        {U'纊', 0xED40, {0xFA5C}},
        {U'〜', 0x8160, {}}, // wave dash, one way to ～
        {U'−', 0x817C, {}},  // minus sign, one way to －
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << uint32_t(c.cp));
        uint8_t out[2] = {};
        ASSERT_EQ(sjis::encode(c.cp, out), 2);
        EXPECT_EQ(out[0] << 8 | out[1], c.encoded);
        for (uint16_t code : c.alsoDecoding) {
            EXPECT_EQ(sjis::decodeDouble(code >> 8, code & 0xFF), c.cp) << "code " << code;
        }
    }
}

// The other mappings' code point of a character, and the one the table decodes it to.
TEST(Sjis, OtherSpellingsLeadToTheTablesSpelling) {
    struct Case {
        uint16_t code;
        char32_t table;
        char32_t other;
    };
    const Case cases[] = {
        {0x8160, U'\uFF5E', U'\u301C'}, {0x8161, U'\u2225', U'\u2016'},
        {0x817C, U'\uFF0D', U'\u2212'}, {0x8191, U'\uFFE0', U'\u00A2'},
        {0x8192, U'\uFFE1', U'\u00A3'}, {0x81CA, U'\uFFE2', U'\u00AC'},
        {0x815C, U'\u2015', U'\u2014'}, {0x815F, U'\uFF3C', U'\\'},
        {0xFA55, U'\uFFE4', U'\u00A6'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << std::hex << c.code);
        EXPECT_EQ(c.table, sjis::decodeDouble(c.code >> 8, c.code & 0xFF));
        EXPECT_EQ(c.table, sjis::tableSpelling(c.other));
        EXPECT_EQ(c.table, sjis::tableSpelling(c.table));
    }
    // No other spelling is a character of the table's own, so none stands for two characters.
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const uint32_t cp =
                sjis::decodeDouble(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail));
            EXPECT_TRUE(cp == 0 || cp == sjis::tableSpelling(cp)) << std::hex << lead << trail;
        }
    }
    EXPECT_EQ(U'A', sjis::tableSpelling(U'A'));
}

TEST(Sjis, NextUtf8ReadsOneCharacterOrSkipsAMalformedPiece) {
    struct Case {
        std::string bytes;
        bool wellFormed;
        uint32_t cp;
        size_t next;
    };
    const Case cases[] = {
        {"A", true, 'A', 1},
        {"\xC3\xA9x", true, 0xE9, 2},
        {"\xE3\x80\x9C", true, 0x301C, 3},
        {"\xF0\x9F\x98\x80", true, 0x1F600, 4},
        {"\xC3x", false, 0, 1},
        {"\xE3\x80", false, 0, 2},
        {"\xC0\xAF", false, 0, 1},
        {"\xED\xA0\x80", false, 0, 1},
        {"\xFF", false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.bytes));
        size_t pos = 0;
        uint32_t cp = 0;
        EXPECT_EQ(c.wellFormed, sjis::nextUtf8(c.bytes, pos, cp));
        if (c.wellFormed) {
            EXPECT_EQ(c.cp, cp);
        }
        EXPECT_EQ(c.next, pos);
    }
}

// Malformed UTF-8 counts once for each piece a standard decoder would replace with U+FFFD
// (a byte that cannot start or continue a character ends the piece).
TEST(Sjis, UnencodableAndMalformedUtf8IsReportedAndLeftOut) {
    struct Case {
        const char* what;
        std::string utf8;
        int pieces;
    };
    const Case cases[] = {
        {"euro sign", "\xE2\x82\xAC", 1},  {"yen sign U+00A5", "\xC2\xA5", 1},
        {"U+0080", "\xC2\x80", 1},         {"emoji", "\xF0\x9F\x98\x80", 1},
        {"overlong slash", "\xC0\xAF", 2}, {"overlong 3-byte", "\xE0\x80\xAF", 3},
        {"surrogate", "\xED\xA0\x80", 3},  {"above U+10FFFF", "\xF4\x90\x80\x80", 4},
        {"cut short", "\xE3\x81", 1},      {"cut short before ASCII", "\xF0\x9F\x98", 1},
        {"lone continuation", "\x80", 1},  {"invalid byte", "\xFF", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out = "stale";
        EXPECT_FALSE(sjis::fromUtf8("a" + c.utf8 + "b", out));
        EXPECT_EQ(hex(out), hex("ab"));

        int unencodable = -1;
        const std::vector<std::string> chars =
            sjis::charactersFromUtf8("a" + c.utf8 + "\xE3\x81\x82", unencodable);
        EXPECT_EQ(unencodable, c.pieces);
        ASSERT_EQ(chars.size(), 2u);
        EXPECT_EQ(hex(chars[0]), hex("a"));
        EXPECT_EQ(hex(chars[1]), hex("\x82\xA0"));
    }
}

TEST(Sjis, CharactersFromUtf8SplitsIntoKeyPresses) {
    int unencodable = -1;
    const auto chars =
        sjis::charactersFromUtf8("a\xE3\x81\x82\xEF\xBD\xB1\xE8\xA1\xA8", unencodable); // aあｱ表
    EXPECT_EQ(unencodable, 0);
    const std::vector<std::string> want = {"a", "\x82\xA0", "\xB1", "\x95\x5C"};
    ASSERT_EQ(chars.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(hex(chars[i]), hex(want[i])) << "character " << i;
}

TEST(Sjis, ToUtf8ReplacesWhatIsNoCharacter) {
    struct Case {
        const char* what;
        std::string sjis;
        std::string utf8;
    };
    const Case cases[] = {
        {"unmapped pair is one character",
         "\x85\x40"
         "A",
         replacementUtf8 + "A"},
        {"unmapped pair in row 4", "\x82\xFC", replacementUtf8},
        {"lone lead at the end", "A\x82", "A" + replacementUtf8},
        {"lead before a non-trail byte", "\x82 ", replacementUtf8 + " "},
        {"lead before 7Fh", "\x81\x7F", replacementUtf8 + "\x7F"},
        {"80h", "\x80", replacementUtf8},
        {"A0h", "\xA0", replacementUtf8},
        {"FDh-FFh", "\xFD\xFE\xFF", replacementUtf8 + replacementUtf8 + replacementUtf8},
        {"NUL is a character", std::string(1, '\0'), std::string(1, '\0')},
        {"mixed",
         "\x82\xA0"
         "\xB1"
         "\x95\x5C",
         "\xE3\x81\x82\xEF\xBD\xB1\xE8\xA1\xA8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(sjis::toUtf8(c.sjis)), hex(c.utf8)) << c.what;
    }
}

// -- font ---------------------------------------------------------------------------------

bool blank(const uint8_t* glyph, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        if (glyph[i] != 0) return false;
    }
    return true;
}

TEST(Font, HalfWidthGlyphs) {
    struct Case {
        uint8_t code;
        bool drawn;
    };
    const Case cases[] = {
        {0x00, false}, {0x1F, false}, {0x20, false}, {0x21, true},  {0x41, true},
        {0x5C, true},  {0x7E, true},  {0x7F, false}, {0x80, false}, {0xA0, false},
        {0xA1, true},  {0xB1, true},  {0xDF, true},  {0xE0, false}, {0xFF, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!blank(font::halfWidth(c.code), 16), c.drawn)
            << "code " << std::hex << int(c.code);
    }
    EXPECT_NE(hex(std::string(reinterpret_cast<const char*>(font::halfWidth('A')), 16)),
              hex(std::string(reinterpret_cast<const char*>(font::halfWidth('B')), 16)));
}

TEST(Font, FullWidthGlyphForHiraganaA) {
    const uint8_t* a = font::fullWidth(0x82A0);
    ASSERT_NE(a, nullptr);
    bool left = false, right = false;
    for (int row = 0; row < 16; ++row) {
        left |= a[2 * row] != 0;
        right |= a[2 * row + 1] != 0;
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
    EXPECT_NE(font::fullWidth(0x82A2), nullptr); // い
    EXPECT_NE(font::fullWidth(0x82A2), a);
}

// The Shift-JIS to ku/ten arithmetic, seen through where each glyph lies relative to 、(1-2).
TEST(Font, FullWidthFindsTheJisCell) {
    struct Case {
        uint16_t sjis;
        int ku, ten;
    };
    const Case cases[] = {
        {0x817E, 1, 63}, {0x8180, 1, 64},  {0x819E, 1, 94}, {0x819F, 2, 1},  {0x81FC, 2, 94},
        {0x889F, 16, 1}, {0x9FFC, 62, 94}, {0xE040, 63, 1}, {0xEAA4, 84, 6},
    };
    const uint8_t* base = font::fullWidth(0x8141);
    ASSERT_NE(base, nullptr);
    for (const Case& c : cases) {
        const uint8_t* glyph = font::fullWidth(c.sjis);
        ASSERT_NE(glyph, nullptr) << "code " << std::hex << c.sjis;
        EXPECT_EQ((glyph - base) / 32, (c.ku - 1) * 94 + (c.ten - 1) - 1)
            << "code " << std::hex << c.sjis;
    }
}

TEST(Font, FullWidthWithoutGlyphIsNull) {
    const uint16_t codes[] = {
        0x8140,                         // ideographic space: a blank glyph
        0x8100, 0x817F, 0x81FD,         // not trail bytes
        0x84BF,                         // row 8 past the box-drawing pieces
        0x8740,                         // NEC row 13, which the font lacks
        0xED40, 0xF040, 0xFA40, 0xFC4B, // NEC-selected IBM, user-defined, IBM
        0x0041, 0xA0A1, 0xFD40,
    };
    for (uint16_t code : codes) {
        EXPECT_EQ(font::fullWidth(code), nullptr) << "code " << std::hex << code;
    }
}

} // namespace
