// Shift-JIS (CP932) byte classes and conversion to and from UTF-8.
// - Single bytes convert arithmetically.
// - Double-byte codes go through the sorted tables assets/cp932_decode.inc and
//   assets/cp932_encode.inc, searched by bisection.
// Also the other Unicode spellings that other mappings of Shift-JIS give some of the table's
// characters.
#include "common/sjis.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace pc98::sjis {
namespace {

struct Pair {
    uint16_t from;
    uint16_t to;
};

// Shift-JIS code -> code point, sorted by the Shift-JIS code.
constexpr Pair decodeTable[] = {
#include "cp932_decode.inc"
};
// Code point -> Shift-JIS code, sorted by code point. Where CP932 has several codes for one
// character, this holds the one its encoder gives.
constexpr Pair encodeTable[] = {
#include "cp932_encode.inc"
};

constexpr bool sortedUnique(const Pair* begin, const Pair* end) {
    for (const Pair* p = begin + 1; p < end; ++p) {
        if (p[-1].from >= p->from) return false;
    }
    return true;
}
static_assert(sortedUnique(std::begin(decodeTable), std::end(decodeTable)),
              "cp932_decode.inc is not sorted");
static_assert(sortedUnique(std::begin(encodeTable), std::end(encodeTable)),
              "cp932_encode.inc is not sorted");

// The mapped value of `key`, or 0.
uint16_t lookup(const Pair* begin, const Pair* end, uint32_t key) {
    if (key > 0xFFFF) return 0;
    const Pair* p =
        std::lower_bound(begin, end, key, [](const Pair& e, uint32_t k) { return e.from < k; });
    return p != end && p->from == key ? p->to : 0;
}

constexpr uint32_t replacementCharacter = 0xFFFD;
constexpr uint32_t katakanaFirst = 0xFF61; // the code point of A1h
constexpr uint32_t katakanaLast = 0xFF9F;  // the code point of DFh

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

// On malformed bytes `pos` moves past the longest prefix that could have begun a character.
bool nextUtf8(const std::string& s, size_t& pos, uint32_t& cp) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    const uint8_t b0 = byte(pos++);
    if (b0 < 0x80) {
        cp = b0;
        return true;
    }
    int more;
    uint8_t lo = 0x80, hi = 0xBF; // the range allowed for the first continuation byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        more = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        more = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0; // overlong below U+0800
        if (b0 == 0xED) hi = 0x9F; // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        more = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90; // overlong below U+10000
        if (b0 == 0xF4) hi = 0x8F; // above U+10FFFF
    } else {
        return false;
    }
    for (int i = 0; i < more; ++i) {
        if (pos >= s.size() || byte(pos) < lo || byte(pos) > hi) return false;
        cp = cp << 6 | (byte(pos++) & 0x3F);
        lo = 0x80;
        hi = 0xBF;
    }
    return true;
}

namespace {

// Appends the Shift-JIS bytes of `cp`; false when CP932 has none.
bool appendSjis(std::string& out, uint32_t cp) {
    uint8_t bytes[2];
    const int n = encode(cp, bytes);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
    return n > 0;
}

// The other spellings of characters and the table's, sorted by the other spelling.
// None of the others is a code point that the table decodes to. So no two characters of the table
// share a spelling.
constexpr Pair otherSpellings[] = {
    {0x005C, 0xFF3C}, // 815Fh ＼: REVERSE SOLIDUS for FULLWIDTH REVERSE SOLIDUS
    {0x00A2, 0xFFE0}, // 8191h ¢: CENT SIGN for FULLWIDTH CENT SIGN
    {0x00A3, 0xFFE1}, // 8192h £: POUND SIGN for FULLWIDTH POUND SIGN
    {0x00A6, 0xFFE4}, // FA55h ¦: BROKEN BAR for FULLWIDTH BROKEN BAR
    {0x00AC, 0xFFE2}, // 81CAh ¬: NOT SIGN for FULLWIDTH NOT SIGN
    {0x2014, 0x2015}, // 815Ch ―: EM DASH for HORIZONTAL BAR
    {0x2016, 0x2225}, // 8161h ‖: DOUBLE VERTICAL LINE for PARALLEL TO
    {0x2212, 0xFF0D}, // 817Ch −: MINUS SIGN for FULLWIDTH HYPHEN-MINUS
    {0x301C, 0xFF5E}, // 8160h 〜: WAVE DASH for FULLWIDTH TILDE
};
static_assert(sortedUnique(std::begin(otherSpellings), std::end(otherSpellings)),
              "otherSpellings is not sorted");

} // namespace

bool isLeadByte(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool isTrailByte(uint8_t b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

uint32_t tableSpelling(uint32_t codePoint) {
    const uint16_t spelling =
        lookup(std::begin(otherSpellings), std::end(otherSpellings), codePoint);
    return spelling != 0 ? spelling : codePoint;
}

bool isPrintableSingle(uint8_t b) {
    return (b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF);
}

uint32_t decodeSingle(uint8_t b) {
    if (b < 0x80) return b;
    if (b >= 0xA1 && b <= 0xDF) return katakanaFirst + (b - 0xA1);
    return 0;
}

uint32_t decodeDouble(uint8_t lead, uint8_t trail) {
    if (!isLeadByte(lead) || !isTrailByte(trail)) return 0;
    return lookup(std::begin(decodeTable), std::end(decodeTable),
                  static_cast<uint32_t>(lead << 8 | trail));
}

int encode(uint32_t codePoint, uint8_t out[2]) {
    if (codePoint < 0x80) {
        out[0] = static_cast<uint8_t>(codePoint);
        return 1;
    }
    if (codePoint >= katakanaFirst && codePoint <= katakanaLast) {
        out[0] = static_cast<uint8_t>(0xA1 + (codePoint - katakanaFirst));
        return 1;
    }
    const uint16_t code = lookup(std::begin(encodeTable), std::end(encodeTable), codePoint);
    if (code == 0) return 0;
    out[0] = static_cast<uint8_t>(code >> 8);
    out[1] = static_cast<uint8_t>(code & 0xFF);
    return 2;
}

// A lead byte followed by a trail byte is one character, even when CP932 leaves the pair
// unmapped. That pair is one U+FFFD for both bytes, as the screen shows it as one double-width
// cell. A lead byte followed by anything else, or by nothing, is a single U+FFFD. The next byte is
// then read afresh.
std::string toUtf8(const uint8_t* bytes, size_t count) {
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        if (isLeadByte(b)) {
            if (i + 1 < count && isTrailByte(bytes[i + 1])) {
                const uint32_t cp = decodeDouble(b, bytes[++i]);
                appendUtf8(out, cp != 0 ? cp : replacementCharacter);
            } else {
                appendUtf8(out, replacementCharacter);
            }
            continue;
        }
        const uint32_t cp = decodeSingle(b);
        appendUtf8(out, cp != 0 || b == 0 ? cp : replacementCharacter);
    }
    return out;
}

// `out` is replaced. Characters that cannot be converted are left out and the rest are kept.
bool fromUtf8(const std::string& utf8, std::string& out) {
    out.clear();
    bool ok = true;
    size_t pos = 0;
    while (pos < utf8.size()) {
        uint32_t cp = 0;
        if (!nextUtf8(utf8, pos, cp) || !appendSjis(out, cp)) ok = false;
    }
    return ok;
}

// Malformed UTF-8 counts as unencodable once for each run nextUtf8 skips. Those runs are the
// pieces a standard decoder would each replace with U+FFFD.
std::vector<std::string> charactersFromUtf8(const std::string& utf8, int& unencodable) {
    std::vector<std::string> out;
    unencodable = 0;
    size_t pos = 0;
    while (pos < utf8.size()) {
        uint32_t cp = 0;
        std::string bytes;
        if (nextUtf8(utf8, pos, cp) && appendSjis(bytes, cp)) {
            out.push_back(std::move(bytes));
        } else {
            ++unencodable;
        }
    }
    return out;
}

} // namespace pc98::sjis
