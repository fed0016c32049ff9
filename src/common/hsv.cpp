// The palette file's colour words:
// - hue, saturation and value into 4-bit levels, with signed 16-bit arithmetic;
// - the search for words that give chosen levels;
// - the file's word order.
#include "common/hsv.h"

namespace {

// The low 16 bits of an intermediate result, as a signed word.
int16_t word(int x) {
    return static_cast<int16_t>(x);
}

// The value as a level 0 to 15, rounded half up.
int16_t levelOfValue(int16_t value) {
    return word(word(word(value * 15) + 50) / 100);
}

// The spread between the brightest and the darkest level.
int16_t spreadOf(int16_t saturation, int16_t level) {
    return word(word(word(saturation * level) + 50) / 100);
}

int distance(int a, int b) {
    return a > b ? a - b : b - a;
}

int clampLevel(int level) {
    return level < 0 ? 0 : level > 15 ? 15 : level;
}

// The value word for the brightest level. Of those that give it, the one closest to
// level x 100 / 15.
int16_t valueFor(int level) {
    int16_t best = 0;
    int bestMiss = 0, bestOff = 0;
    for (int v = 0; v <= 100; ++v) {
        int miss = distance(levelOfValue(word(v)), level);
        int off = distance(v * 15, level * 100);
        if (v == 0 || miss < bestMiss || (miss == bestMiss && off < bestOff)) {
            best = word(v);
            bestMiss = miss;
            bestOff = off;
        }
    }
    return best;
}

// The saturation word for the spread at a level. Of those that give it, the one closest to
// spread x 100 / level.
int16_t saturationFor(int16_t level, int spread) {
    int16_t best = 0;
    int bestMiss = 0, bestOff = 0;
    for (int s = 0; s <= 100; ++s) {
        int miss = distance(spreadOf(word(s), level), spread);
        int off = distance(s * level, spread * 100);
        if (s == 0 || miss < bestMiss || (miss == bestMiss && off < bestOff)) {
            best = word(s);
            bestMiss = miss;
            bestOff = off;
        }
    }
    return best;
}

// The colour's own hue in degrees (0 for a grey).
double ownHue(int red, int green, int blue) {
    int top = red > green ? (red > blue ? red : blue) : (green > blue ? green : blue);
    int bottom = red < green ? (red < blue ? red : blue) : (green < blue ? green : blue);
    double spread = top - bottom;
    if (spread == 0) return 0;
    double hue = 0;
    if (top == red)
        hue = 60 * ((green - blue) / spread);
    else if (top == green)
        hue = 60 * ((blue - red) / spread + 2);
    else
        hue = 60 * ((red - green) / spread + 4);
    return hue < 0 ? hue + 360 : hue;
}

double hueDistance(int hue, double own) {
    double d = hue > own ? hue - own : own - hue;
    return d > 180 ? 360 - d : d;
}

// The hue word whose result with the given saturation and value lies nearest the levels.
// Of those, the one closest to the colour's own hue.
int16_t hueFor(int16_t saturation, int16_t value, const int target[3]) {
    const double own = ownHue(target[levelRed], target[levelGreen], target[levelBlue]);
    int16_t best = 0;
    int bestMiss = 0;
    double bestOff = 0;
    for (int h = 0; h < 360; ++h) {
        int8_t levels[3] = {0, 0, 0};
        convertHsv(word(h), saturation, value, levels);
        int miss = 0;
        for (int c = 0; c < 3; ++c) miss += (levels[c] - target[c]) * (levels[c] - target[c]);
        double off = hueDistance(h, own);
        if (h == 0 || miss < bestMiss || (miss == bestMiss && off < bestOff)) {
            best = word(h);
            bestMiss = miss;
            bestOff = off;
        }
    }
    return best;
}

} // namespace

bool convertHsv(int16_t hue, int16_t saturation, int16_t value, int8_t levels[3]) {
    const int16_t level = levelOfValue(value);
    const int16_t spread = spreadOf(saturation, level);
    const int16_t low = word(level - spread);
    const int16_t sector = word(hue / 60);
    const int16_t rest = word(hue - word(60 * sector));
    const int16_t step = word(word(word(rest * spread) + 30) / 60);
    const int16_t rising = word(low + step);
    const int16_t falling = word(level - step);

    if (sector < 0 || sector > 5) return false;
    // Red, green and blue of each sector of 60 degrees.
    const int16_t sectors[6][3] = {
        {level, rising, low},  {falling, level, low}, {low, level, rising},
        {low, falling, level}, {rising, low, level},  {level, low, falling},
    };
    for (int c = 0; c < 3; ++c) levels[c] = static_cast<int8_t>(sectors[sector][c]);
    return true;
}

bool findHsvWords(int red, int green, int blue, int16_t words[3]) {
    const int target[3] = {clampLevel(red), clampLevel(green), clampLevel(blue)};
    int top = target[0], bottom = target[0];
    for (int c = 1; c < 3; ++c) {
        if (target[c] > top) top = target[c];
        if (target[c] < bottom) bottom = target[c];
    }
    const int16_t value = valueFor(top);
    const int16_t saturation = saturationFor(levelOfValue(value), top - bottom);
    const int16_t hue = hueFor(saturation, value, target);
    words[hsvHue] = hue;
    words[hsvSaturation] = saturation;
    words[hsvValue] = value;

    int8_t levels[3] = {0, 0, 0};
    return convertHsv(hue, saturation, value, levels) && levels[0] == target[0] &&
           levels[1] == target[1] && levels[2] == target[2];
}

int paletteFileWordIndex(int entry, int component) {
    // Entries 0 and 8 are exchanged after reading, so each is stored in the other's place.
    const int place = entry == 0 ? 8 : entry == 8 ? 0 : entry;
    const int group = place >= 8 ? 0 : 1;
    return group * 24 + component * 8 + (place & 7);
}

void layOutPaletteFile(const int16_t entries[paletteFileEntryCount][3],
                       int16_t words[paletteFileWordCount]) {
    for (int e = 0; e < paletteFileEntryCount; ++e)
        for (int c = 0; c < 3; ++c) words[paletteFileWordIndex(e, c)] = entries[e][c];
}

void takeApartPaletteFile(const int16_t words[paletteFileWordCount],
                          int16_t entries[paletteFileEntryCount][3]) {
    for (int e = 0; e < paletteFileEntryCount; ++e)
        for (int c = 0; c < 3; ++c) entries[e][c] = words[paletteFileWordIndex(e, c)];
}
