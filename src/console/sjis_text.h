// Shift-JIS texts written in the sources as UTF-8.
// The literal suffix _sj turns a string literal into its Shift-JIS bytes while the program is
// compiled. So no conversion runs while it runs.
// - ASCII stays itself.
// - The half-width katakana U+FF61 to U+FF9F become the single bytes A1h to DFh.
// - Every other character takes its two-byte CP932 code from the table under assets/.
// A character that Shift-JIS cannot encode stops the build. So does UTF-8 that is not well
// formed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace shiftJis {

struct CodePair {
    uint32_t unicode;
    uint16_t code;
};

// The CP932 double-byte codes, sorted by code point.
inline constexpr CodePair doubleByteCodes[] = {
#include "cp932_encode.inc"
};

// The bytes of a string literal, as a template argument.
template <std::size_t N> struct Literal {
    char bytes[N] = {};
    consteval Literal(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
    }
};

// A NUL-terminated Shift-JIS text in a buffer of N bytes (never longer than its UTF-8 source).
template <std::size_t N> struct Text {
    char bytes[N] = {};
};

// A failed conversion: calling it in a constant evaluation stops the build.
inline void notShiftJis() {}

constexpr uint16_t doubleByteCode(uint32_t unicode) {
    std::size_t low = 0, high = sizeof doubleByteCodes / sizeof doubleByteCodes[0];
    while (low < high) {
        std::size_t middle = (low + high) / 2;
        if (doubleByteCodes[middle].unicode < unicode)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == sizeof doubleByteCodes / sizeof doubleByteCodes[0] ||
        doubleByteCodes[low].unicode != unicode)
        notShiftJis(); // this character has no Shift-JIS code
    return doubleByteCodes[low].code;
}

template <std::size_t N> constexpr Text<N> fromUtf8(const char (&utf8)[N]) {
    Text<N> out;
    std::size_t in = 0, n = 0;
    while (in + 1 < N) {
        uint32_t lead = static_cast<unsigned char>(utf8[in]);
        int trail = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
        if (trail < 0 || in + trail + 1 >= N) notShiftJis(); // not well-formed UTF-8
        uint32_t unicode = trail == 0 ? lead : lead & (0x3Fu >> trail);
        for (int k = 1; k <= trail; ++k) {
            uint32_t b = static_cast<unsigned char>(utf8[in + k]);
            if ((b & 0xC0) != 0x80) notShiftJis(); // not well-formed UTF-8
            unicode = unicode << 6 | (b & 0x3F);
        }
        in += static_cast<std::size_t>(trail) + 1;
        if (unicode < 0x80) {
            out.bytes[n++] = static_cast<char>(unicode);
        } else if (unicode >= 0xFF61 && unicode <= 0xFF9F) {
            out.bytes[n++] = static_cast<char>(unicode - 0xFF61 + 0xA1);
        } else {
            uint16_t code = doubleByteCode(unicode);
            out.bytes[n++] = static_cast<char>(code >> 8);
            out.bytes[n++] = static_cast<char>(code & 0xFF);
        }
    }
    return out;
}

// One converted text, kept once for the whole program.
template <Literal utf8> struct Constant {
    static constexpr Text<sizeof utf8.bytes> text = fromUtf8(utf8.bytes);
};

} // namespace shiftJis

// "メモリ"_sj: the Shift-JIS bytes of the text, NUL-terminated.
template <shiftJis::Literal utf8> constexpr const char* operator""_sj() {
    return shiftJis::Constant<utf8>::text.bytes;
}
