// vilo-picture's two jobs: an image into the program's picture files, and picture files into a
// PNG of what the program shows.
#pragma once

#include <string>

namespace tool {

enum class Framing { Fit, Fill };

struct ImportOptions {
    Framing framing = Framing::Fit;
    bool keepBand = false; // picture in rows 0 to 383; rows 384 to 399 stay colour 0
};

// Reads IMAGE (PNG, JPEG, BMP, GIF), frames it in 640 x 400, quantises it to 16 colours of 4-bit
// levels with dithering and writes BASE.B1, .R1, .G1, .E1 and .ALG. False with a message on
// failure; nothing is written then.
bool importPicture(const std::string& image, const std::string& base, const ImportOptions& options,
                   std::string& error);

// Writes the picture BASE as the program shows it to the PNG `out`. A missing plane file is all
// zero; without BASE.ALG the picture is shown in the program's default palette. False with a
// message when none of the files exists or a file cannot be read or written.
bool exportPicture(const std::string& base, const std::string& out, std::string& error);

} // namespace tool
