// Pictures as the program keeps them on disk:
// - four plane files BASE.B1, .R1, .G1 and .E1, each a VRAM plane of 32,000 bytes;
// - the palette file BASE.ALG: 48 little-endian hue, saturation and value words.
// They are written all together or not at all, and read back.
#pragma once

#include <cstdint>
#include <string>

namespace host {

constexpr int planeFileBytes = 32000;
constexpr int paletteFileBytes = 96;

// A picture as the machine shows it:
// - the B, R, G and E planes: 400 rows of 80 bytes, bit 7 the leftmost pixel, colour index
//   B + 2R + 4G + 8E;
// - the red, green and blue levels of the 16 palette entries.
struct PlanePicture {
    uint8_t planes[4][planeFileBytes];
    uint8_t levels[16][3];
};

// BASE.B1, BASE.R1, BASE.G1, BASE.E1 for planes 0 to 3, and BASE.ALG.
std::string planeFileName(const std::string& base, int plane);
std::string paletteFileName(const std::string& base);

// The palette file for levels 0 to 15: for each entry the words that convert back to its levels.
void paletteFileFor(const uint8_t levels[16][3], uint8_t bytes[paletteFileBytes]);

// Writes the five files. Each goes to a temporary name beside BASE first (OutputFile). Then all
// are put in place. On failure (a message in `error`) the temporaries are removed.
bool savePlaneFiles(const std::string& base, const uint8_t planes[4][planeFileBytes],
                    const uint8_t levels[16][3], std::string& error);
class OutputFile;
// The same into five outputs already open (B1, R1, G1, E1, ALG).
// --save-planes opens them so at the start of the run.
bool writePlaneFiles(OutputFile files[5], const uint8_t planes[4][planeFileBytes],
                     const uint8_t levels[16][3], std::string& error);

// What loadPlaneFiles found.
struct PlaneFilesFound {
    bool plane[4] = {false, false, false, false};
    bool palette = false;
};

// Whether each of the picture's files that exists is an ordinary file, which loadPlaneFiles can
// read. False with "cannot read NAME: reason" for a directory, a FIFO or a device.
bool checkPictureFiles(const std::string& base, std::string& error);

// Reads the planes and the palette file.
// - A missing plane file reads as all zero. A short one is zero past its end.
// - The palette file's 16 entries are converted into `picture.levels`, over the levels already
//   there. An entry whose hue is out of range keeps them. So do all entries when there is no
//   palette file.
// - Words missing from a short palette file count as 0. Bytes past the 96th are ignored.
// Returns false (with a message) only when a file exists but cannot be read or is no ordinary
// file (checkPictureFiles). It never waits for a FIFO.
bool loadPlaneFiles(const std::string& base, PlanePicture& picture, PlaneFilesFound& found,
                    std::string& error);

// The 640 x 400 picture as 0x00RRGGBB. Each level is shown as its low four bits x 17, as the
// hardware palette does.
void planePixels(const PlanePicture& picture, uint32_t* pixels);

} // namespace host
