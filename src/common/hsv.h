// The palette file's colour words:
// - one entry's hue, saturation and value converted into 4-bit red, green and blue levels, with
//   the machine's signed 16-bit arithmetic;
// - the search for words that convert back to given levels;
// - where each entry's words stand among the file's 48 words.
#pragma once

#include <cstdint>

// The three words of one palette entry, in this order.
constexpr int hsvHue = 0;
constexpr int hsvSaturation = 1;
constexpr int hsvValue = 2;

// The levels of one entry, in this order (each the low 8 bits of its result).
constexpr int levelRed = 0;
constexpr int levelGreen = 1;
constexpr int levelBlue = 2;

constexpr int paletteFileEntryCount = 16;
constexpr int paletteFileWordCount = 48;

// Converts hue (degrees), saturation and value (percent) into red, green and blue levels.
// Nothing is validated or clamped. Every sum and product keeps its low 16 bits. Divisions
// truncate toward zero. Returns false when the hue's sector (hue / 60) is outside 0 to 5. It then
// leaves `levels` as they were, so the entry keeps its previous levels.
bool convertHsv(int16_t hue, int16_t saturation, int16_t value, int8_t levels[3]);

// Finds words that convert back to the levels red, green and blue (each clamped to 0..15).
// The hue is 0 to 359; saturation and value are 0 to 100.
// - The value is chosen for the brightest level.
// - The saturation is chosen for the spread between brightest and darkest.
// - The hue is the one whose result lies nearest the levels (least squared distance).
// Where several words do, each is the one closest to the colour's own value, saturation or hue.
// So the file reads naturally. Returns true when the words convert back exactly.
bool findHsvWords(int red, int green, int blue, int16_t words[3]);

// The position (0 to 47) of an entry's hue, saturation or value word in the file.
// The file holds two groups of 24 words:
// - the first for entries 8 to 15;
// - the second for entries 0 to 7.
// Each group holds eight hues, eight saturations and eight values. Entries 0 and 8 have exchanged
// places.
int paletteFileWordIndex(int entry, int component);

// The 16 entries' words laid out in the file's order, and back.
void layOutPaletteFile(const int16_t entries[paletteFileEntryCount][3],
                       int16_t words[paletteFileWordCount]);
void takeApartPaletteFile(const int16_t words[paletteFileWordCount],
                          int16_t entries[paletteFileEntryCount][3]);
