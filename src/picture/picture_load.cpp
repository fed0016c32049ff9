// Loading a picture, step by step:
// - the base name of the picture name;
// - the plane files, read into the picture page (page 1);
// - the planes without a file, wiped;
// - the palette file;
// - the interlaced page copy, which shows the picture on the display page.
#include "picture/picture_load.h"

#include <cstdint>
#include <cstring>

#include "console/message_line.h"
#include "hair/hair_table.h"
#include "pc98/dos_crt.h"
#include "pc98/pc98.h"
#include "picture/palette.h"
#include "picture/palette_file.h"
#include "platform/display.h"

namespace {

// The DOS name split: bytes considered and the most kept of each part.
constexpr int nameBytesConsidered = 80;
constexpr int driveBytes = 2;
constexpr int directoryBytes = 65;
constexpr int fileNameBytes = 8;

// The planes by their bit in the plane mask: B, R, G, E.
constexpr int planeCount = 4;
constexpr uint16_t planeSegment[planeCount] = {0xA800, 0xB000, 0xB800, 0xE000};
constexpr const char* planeExtension[planeCount] = {".B1", ".R1", ".G1", ".E1"};
constexpr const char* paletteExtension = ".ALG";

constexpr uint16_t planeFileBytes = 32000;
constexpr int readOnly = 0;
constexpr int pictureRows = 400;
constexpr int rowBytes = 80;

bool isLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// Appends at most `most` bytes of text[from, to) to out at *length.
void appendPart(char* out, int& length, const char* text, int from, int to, int most) {
    for (int i = from; i < to && i - from < most; ++i) out[length++] = text[i];
}

void appendText(char* out, const char* base, const char* extension) {
    std::strcpy(out, base);
    std::strcat(out, extension);
}

} // namespace

void pictureBaseName(const char* name, char* baseName) {
    while (*name == ' ') ++name;
    int end = 0;
    while (end < nameBytesConsidered && name[end] != '\0') ++end;

    int directoryStart = 0;
    if (end >= 2 && name[1] == ':') directoryStart = driveBytes;
    // The file name starts after the last separator; the extension at the last dot after it.
    int fileStart = directoryStart;
    int dot = -1;
    for (int i = directoryStart; i < end; ++i) {
        const char c = name[i];
        if (isLeadByte(static_cast<unsigned char>(c)) && i + 1 < end) {
            ++i; // its trail byte never splits
        } else if (isSeparator(c)) {
            fileStart = i + 1;
            dot = -1;
        } else if (c == '.') {
            dot = i;
        }
    }
    const int fileEnd = dot >= 0 ? dot : end;

    int length = 0;
    appendPart(baseName, length, name, 0, directoryStart, driveBytes);
    appendPart(baseName, length, name, directoryStart, fileStart, directoryBytes);
    appendPart(baseName, length, name, fileStart, fileEnd, fileNameBytes);
    baseName[length] = '\0';
}

int loadPicture(const char* name) {
    char baseName[pictureNameSize];
    pictureBaseName(name, baseName);
    setAccessPage(1);
    const int mask = loadPlanes(baseName);
    if (mask != 0) {
        wipePlanes(allPlanes - mask);
        char path[pictureNameSize];
        appendText(path, baseName, paletteExtension);
        if (loadPaletteFile(path, workingPalette) == 1) applyPalette(workingPalette);
        clearMessageLine(); // page 1 is the access page: the band is cleared on the picture
        copyPage(picturePage, allPlanes);
        hairCount = 0;
    }
    setAccessPage(0);
    return mask;
}

int loadPlanes(const char* baseName) {
    int mask = 0;
    for (int plane = planeCount - 1; plane >= 0; --plane) { // E, G, R, B
        char path[pictureNameSize];
        appendText(path, baseName, planeExtension[plane]);
        mask <<= 1;
        const int handle = pc98::handleOpen(path, readOnly);
        if (handle < 0) continue;
        mask |= 1;
        pc98::handleRead(handle, planeSegment[plane], 0, planeFileBytes);
        pc98::handleClose(handle);
    }
    return mask;
}

namespace {

// The interlaced order: for k = 0 to 199, the rows 2k (top) and 399 - 2k (bottom). In each, the
// planes of the mask B, R, G, E. `visit(segment, top, bottom)` gets the offsets of the two rows in
// that plane's segment. It walks their bytes 0 to 79, top then bottom. It is inlined, so the walk
// costs no call per byte pair.
template <typename Visit> void walkInterlaced(int planeMask, Visit visit) {
    for (int k = 0; k < pictureRows / 2; ++k) {
        const uint16_t top = static_cast<uint16_t>(2 * k * rowBytes);
        const uint16_t bottom = static_cast<uint16_t>((pictureRows - 1 - 2 * k) * rowBytes);
        for (int plane = 0; plane < planeCount; ++plane)
            if (planeMask & (1 << plane)) visit(planeSegment[plane], top, bottom);
    }
}

} // namespace

void wipePlanes(int planeMask) {
    walkInterlaced(planeMask, [](uint16_t segment, uint16_t top, uint16_t bottom) {
        for (uint16_t j = 0; j < rowBytes; ++j) {
            pc98::pokeByte(segment, static_cast<uint16_t>(top + j), 0);
            pc98::pokeByte(segment, static_cast<uint16_t>(bottom + j), 0);
        }
    });
}

void copyPage(int sourcePage, int planeMask) {
    const int destinationPage = 1 - sourcePage;
    walkInterlaced(planeMask, [sourcePage, destinationPage](uint16_t segment, uint16_t top,
                                                            uint16_t bottom) {
        for (uint16_t j = 0; j < rowBytes; ++j) {
            setAccessPage(sourcePage);
            const uint8_t topByte = pc98::peekByte(segment, static_cast<uint16_t>(top + j));
            const uint8_t bottomByte = pc98::peekByte(segment, static_cast<uint16_t>(bottom + j));
            setAccessPage(destinationPage);
            pc98::pokeByte(segment, static_cast<uint16_t>(top + j), topByte);
            pc98::pokeByte(segment, static_cast<uint16_t>(bottom + j), bottomByte);
        }
    });
}
