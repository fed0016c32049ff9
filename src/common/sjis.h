// Shift-JIS (code page 932): byte classes, and conversion to and from UTF-8 through the CP932
// table under assets/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc98::sjis {

// 81h-9Fh and E0h-FCh.
bool isLeadByte(uint8_t b);
// 40h-7Eh and 80h-FCh.
bool isTrailByte(uint8_t b);

// A character of one byte that shows: 20h-7Eh and the half-width katakana A1h-DFh.
bool isPrintableSingle(uint8_t b);

// The Unicode code point of a single byte (ASCII, half-width katakana A1h-DFh), or 0 when the
// byte is not a character of its own.
uint32_t decodeSingle(uint8_t b);
// The Unicode code point of a double-byte character, or 0 when CP932 has none for it.
uint32_t decodeDouble(uint8_t lead, uint8_t trail);
// The Shift-JIS code of a code point: 1 or 2 bytes written to out; 0 when CP932 cannot encode it.
int encode(uint32_t codePoint, uint8_t out[2]);

// Shift-JIS bytes as UTF-8. A byte that is no character becomes U+FFFD. So does a pair CP932 does
// not map.
std::string toUtf8(const uint8_t* bytes, size_t count);
inline std::string toUtf8(const std::string& bytes) {
    return toUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
// UTF-8 as Shift-JIS. Returns false when a character has no Shift-JIS code or the UTF-8 is
// malformed. `out` then holds what could be converted.
bool fromUtf8(const std::string& utf8, std::string& out);

// Reads one UTF-8 character of `s` at `pos` into `cp` and moves past it.
// False when the bytes there are malformed: overlong, surrogate, above U+10FFFF, cut short.
// `pos` then moves past at least one byte, so the next call resynchronises.
// `pos` must be below s.size().
bool nextUtf8(const std::string& s, size_t& pos, uint32_t& cp);

// The code point the CP932 table gives a character that other mappings give as `codePoint`.
// Those mappings of Shift-JIS are JIS X 0208, JIS X 0213, the EUC-JP of Unix hosts and the Mac's.
// For example, U+301C WAVE DASH gives the table's U+FF5E of 8160h.
// Every other code point gives `codePoint` itself.
uint32_t tableSpelling(uint32_t codePoint);

// Splits UTF-8 text into its characters, each as Shift-JIS bytes (one key press each).
// Characters that cannot be encoded are left out and counted in `unencodable`.
std::vector<std::string> charactersFromUtf8(const std::string& utf8, int& unencodable);

} // namespace pc98::sjis
