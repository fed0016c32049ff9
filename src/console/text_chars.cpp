// The character model of Shift-JIS text: one scan from the start, a character at a time.
#include "console/text_chars.h"

#include <cstring>

namespace {

bool isLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool isTrailByte(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The length of the character at text, or 0 where the scan stops.
int charLength(const char* text) {
    const auto b = static_cast<unsigned char>(text[0]);
    if (b == 0) return 0;
    if (!isLeadByte(b)) return 1;
    return isTrailByte(static_cast<unsigned char>(text[1])) ? 2 : 0;
}

} // namespace

int countChars(const char* text) {
    int count = 0;
    for (int at = 0, n; (n = charLength(text + at)) > 0; at += n) ++count;
    return count;
}

int countCharsInBytes(const char* text, int n) {
    int count = 0;
    for (int at = 0, length; (length = charLength(text + at)) > 0 && at + length <= n; at += length)
        ++count;
    return count;
}

int bytesOfChars(const char* text, int n) {
    int at = 0;
    for (int i = 0, length; i < n && (length = charLength(text + at)) > 0; ++i) at += length;
    return at;
}

char* copyChars(char* destination, const char* source, int n) {
    const int bytes = bytesOfChars(source, n);
    std::memmove(destination, source, static_cast<size_t>(bytes));
    destination[bytes] = '\0';
    return destination;
}
