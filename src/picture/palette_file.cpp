// Reading a palette file: its words one at a time in the file's order (entries 8 to 15, then 0 to
// 7, each group as eight hues, eight saturations, eight values), entries 0 and 8 exchanged, then
// each entry converted into levels.
#include "picture/palette_file.h"

#include <cstdint>

#include "pc98/dos_crt.h"
#include "picture/hsv.h"

namespace {

constexpr int groupEntries = 8;
// The first entry of each group of 24 words, in the order the groups are read.
constexpr int groupFirstEntry[2] = {8, 0};
constexpr int swappedEntryA = 0;
constexpr int swappedEntryB = 8;

// One entry's words as read, and whether all three were in the file.
struct EntryWords {
    int16_t word[3];
    bool complete;
};

// Reads one little-endian word; false at the end of the file (a lone last byte is no word).
bool readWord(pc98::DosStream* stream, int16_t& word) {
    uint8_t bytes[2];
    if (pc98::streamRead(bytes, 2, 1, stream) != 1) return false;
    word = static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

void readEntries(pc98::DosStream* stream, EntryWords (&entries)[paletteFileEntryCount]) {
    for (EntryWords& e : entries) e = {{0, 0, 0}, true};
    for (int first : groupFirstEntry)
        for (int component = 0; component < 3; ++component)
            for (int i = 0; i < groupEntries; ++i) {
                EntryWords& e = entries[first + i];
                if (!readWord(stream, e.word[component])) e.complete = false;
            }
}

} // namespace

int loadPaletteFile(const char* path, Palette& palette) {
    pc98::DosStream* stream = pc98::streamOpen(path, "rb");
    if (!stream) return 0;
    EntryWords entries[paletteFileEntryCount];
    readEntries(stream, entries);
    const EntryWords swapped = entries[swappedEntryA];
    entries[swappedEntryA] = entries[swappedEntryB];
    entries[swappedEntryB] = swapped;
    pc98::streamClose(stream);

    for (int i = 0; i < paletteFileEntryCount; ++i) {
        const EntryWords& e = entries[i];
        if (!e.complete) continue; // a short file: the entry keeps its levels
        int8_t levels[3] = {palette.entry[i].red, palette.entry[i].green, palette.entry[i].blue};
        if (!convertHsv(e.word[hsvHue], e.word[hsvSaturation], e.word[hsvValue], levels)) continue;
        palette.entry[i] = {levels[levelRed], levels[levelGreen], levels[levelBlue]};
    }
    return 1;
}
