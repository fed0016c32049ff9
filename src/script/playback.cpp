// Hair script playback. A script is read line by line:
// - blanks are removed, but for those inside an F line's picture name;
// - a line is read in pieces of at most 253 characters;
// - the first character chooses the kind of line;
// - fields are comma-separated.
// Playback takes over the script's picture, palette entries, settings and hairs. It then grows
// the hairs `density` times under the caption "... を再生中！！". Then it forgets the hairs.
#include "script/playback.h"

#include "pc98/pc98.h"

#include <cstdint>

#include "console/ask_key.h"
#include "console/message_line.h"
#include "console/sjis_text.h"
#include "console/text_attribute.h"
#include "hair/growth.h"
#include "hair/growth_settings.h"
#include "hair/hair_table.h"
#include "pc98/dos_crt.h"
#include "picture/palette.h"
#include "picture/picture_load.h"

namespace {

// A line is read in pieces of at most 253 characters into a 256-byte buffer.
// A field is copied into a second buffer of 256 bytes.
constexpr int bufferSize = 256;
constexpr int pieceLength = 253;
PC98_STATE char lineBuffer[bufferSize];
PC98_STATE char fieldBuffer[bufferSize];

constexpr char fieldSeparator = ',';
constexpr int settingModulus = 100;   // M, C and S: remainder by 100, keeping the sign
constexpr int hairColourModulus = 16; // I: remainder by 16, keeping the sign
constexpr int levelModulus = 16;      // P: entry and levels brought into 0 to 15

const char* const cannotOpenMessage = "ファイルが読み込めません."_sj;
const char* const wrongLineMessage = "記述に誤りがあります. 何かキーを押してください."_sj;
const char* const captionTail = " を再生中！！"_sj;

// The characters removed from every line before it is read, wherever they stand.
// An F line's picture name keeps those between its first and last other characters.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// The first character of a piece that is not a blank: the one that chooses the kind of line.
char kindOf(const char* piece) {
    while (isBlank(*piece)) ++piece;
    return *piece;
}

// Field 2 of an F line as it stands in the piece read, into fieldBuffer.
// The blanks before and after it are dropped. A picture name keeps the blanks inside it
// ("My Pics/FACE"), as F8 writes it.
void pictureNameOf(const char* piece) {
    nthField(fieldBuffer, piece, fieldSeparator, 2);
    int end = 0;
    while (fieldBuffer[end]) ++end;
    while (end > 0 && isBlank(fieldBuffer[end - 1])) --end;
    fieldBuffer[end] = '\0';
    int start = 0;
    while (isBlank(fieldBuffer[start])) ++start;
    for (int i = 0; i <= end - start; ++i) fieldBuffer[i] = fieldBuffer[start + i];
}

// Field n read as a decimal integer: an optional sign, then digits up to the first other
// character. Anything else reads 0. The number is reduced modulo 65536 into a signed 16-bit value.
int16_t fieldValue(const char* line, int n) {
    nthField(fieldBuffer, line, fieldSeparator, n);
    const char* p = fieldBuffer;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    uint16_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = static_cast<uint16_t>(value * 10 + (*p - '0'));
    if (negative) value = static_cast<uint16_t>(-value);
    return static_cast<int16_t>(value);
}

// The mathematical remainder by 16, never negative.
int8_t level(int value) {
    const int reduced = value % levelModulus;
    return static_cast<int8_t>(reduced < 0 ? reduced + levelModulus : reduced);
}

void readPaletteLine(const char* line) {
    const int entry = level(fieldValue(line, 2));
    PaletteEntry& e = workingPalette.entry[entry];
    e.red = level(fieldValue(line, 3));
    e.green = level(fieldValue(line, 4));
    e.blue = level(fieldValue(line, 5));
    setPaletteRegister(entry, e.red, e.green, e.blue);
}

void readHairLine(const char* line) {
    if (hairCount >= hairLimit) return;
    HairRecord& hair = hairTable[hairCount];
    hair.rootX = fieldValue(line, 2);
    hair.rootY = fieldValue(line, 3);
    hair.length = fieldValue(line, 4);
    hair.angle = fieldValue(line, 5);
    ++hairCount;
}

int16_t setting(const char* line, int modulus) {
    return static_cast<int16_t>(fieldValue(line, 2) % modulus);
}

// Acts on one prepared, non-empty line other than an F line by its first character.
void readLine(char* line, const char* name) {
    switch (line[0]) {
    case ';': break;
    case 'P':
    case 'p': readPaletteLine(line); break;
    case 'M':
    case 'm': growthSettings.density = setting(line, settingModulus); break;
    case 'C':
    case 'c': growthSettings.curl = setting(line, settingModulus); break;
    case 'S':
    case 's': growthSettings.speed = setting(line, settingModulus); break;
    case 'I':
    case 'i': growthSettings.hairColor = setting(line, hairColourModulus); break;
    case 'K':
    case 'k': readHairLine(line); break;
    default: askKey(wrongLineMessage, name); break;
    }
}

} // namespace

int removeChar(char* text, char ch) {
    int kept = 0;
    for (const char* p = text; *p; ++p)
        if (*p != ch) text[kept++] = *p;
    text[kept] = '\0';
    return kept;
}

void nthField(char* out, const char* line, char separator, int n) {
    const char* p = line;
    for (int field = 1; field < n && *p; ++p)
        if (*p == separator) ++field;
    // p stands after separator n - 1, or at the end of a line with fewer fields.
    int length = 0;
    if (n >= 1)
        while (p[length] && p[length] != separator) ++length;
    for (int i = 0; i < length; ++i) out[i] = p[i];
    out[length] = '\0';
}

void playScript(const char* name) {
    pc98::DosStream* file = pc98::streamOpen(name, "r");
    if (!file) {
        askKey(cannotOpenMessage, name);
        return;
    }
    while (pc98::streamGets(lineBuffer, pieceLength + 1, file)) {
        const char kind = kindOf(lineBuffer);
        if (kind == 'F' || kind == 'f') {
            pictureNameOf(lineBuffer);
            loadPicture(fieldBuffer); // whether a picture was found or not, reading goes on
            continue;
        }
        removeChar(lineBuffer, ' ');
        removeChar(lineBuffer, '\t');
        removeChar(lineBuffer, '\n');
        if (lineBuffer[0] == '\0') continue;
        readLine(lineBuffer, name);
    }
    pc98::streamClose(file);

    clearMessageLine();
    setTextAttribute(attrBlinkingWhite);
    pc98::conPrintf("%s%s", name, captionTail);
    for (int pass = 0; pass < growthSettings.density; ++pass) growPass();
    clearMessageLine();
    hairCount = 0;
}
