// vilo-picture's two jobs: an image into the program's picture files, and picture files into a
// PNG of what the program shows.
#pragma once

#include "geometry.h"

#include <cstdint>
#include <string>

namespace tool {

// The most pixels (width x height, as the file states them) an image may have to be read.
constexpr int64_t maxSourcePixels = 100'000'000;

// Reads IMAGE (PNG, JPEG, GIF, WebP, TIFF) upright by its EXIF orientation, in sRGB, over black.
// Frames it in 640 x 400 as `geometry` says. Quantises it to 16 colours of 4-bit levels with
// dithering. Writes BASE.B1, .R1, .G1, .E1 and .ALG.
// An image of size 0 or of more than maxSourcePixels is refused before it is decoded.
// False with a message on failure; nothing is written then. libvips must have been started.
bool importPicture(const std::string& image, const std::string& base, const Geometry& geometry,
                   std::string& error);

// Writes the picture BASE as the program shows it to the PNG `out`.
// A missing plane file is all zero. Without BASE.ALG the picture is shown in the program's default
// palette. False with a message when none of the files exists, or a file cannot be read or
// written. A failed write leaves nothing behind. libvips must have been started.
bool exportPicture(const std::string& base, const std::string& out, std::string& error);

} // namespace tool
