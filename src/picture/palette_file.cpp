// Reading a palette file. Its 48 words are read one at a time. The file's word order takes them
// apart into the entries' words; common/hsv alone spells that order. Then each entry is
// converted into levels.
#include "picture/palette_file.h"

#include <cstdint>

#include "common/hsv.h"
#include "pc98/dos_crt.h"

namespace {

// Reads one little-endian word. False at the end of the file; a lone last byte is no word.
bool readWord(pc98::DosStream* stream, int16_t& word) {
    uint8_t bytes[2];
    if (pc98::streamRead(bytes, 2, 1, stream) != 1) return false;
    word = static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

} // namespace

int loadPaletteFile(const char* path, Palette& palette) {
    pc98::DosStream* stream = pc98::streamOpen(path, "rb");
    if (!stream) return 0;
    int16_t words[paletteFileWordCount] = {};
    int wordsRead = 0;
    while (wordsRead < paletteFileWordCount && readWord(stream, words[wordsRead])) ++wordsRead;
    pc98::streamClose(stream);
    int16_t entries[paletteFileEntryCount][3];
    takeApartPaletteFile(words, entries);

    for (int i = 0; i < paletteFileEntryCount; ++i) {
        // A short file: an entry whose three words are not all in it keeps its levels.
        bool complete = true;
        for (int c = 0; c < 3; ++c) complete = complete && paletteFileWordIndex(i, c) < wordsRead;
        if (!complete) continue;
        const int16_t* e = entries[i];
        int8_t levels[3] = {palette.entry[i].red, palette.entry[i].green, palette.entry[i].blue};
        if (!convertHsv(e[hsvHue], e[hsvSaturation], e[hsvValue], levels)) continue;
        palette.entry[i] = {levels[levelRed], levels[levelGreen], levels[levelBlue]};
    }
    return 1;
}
