// PNG files of the screen:
// - a ScreenImage (640 x 400) written as an 8-bit RGB PNG;
// - a PNG read back (natively, for the tests' tools).
// One writer has two encoders behind it:
// - libpng natively (png_libpng.cpp);
// - stored deflate blocks in the WebAssembly build (png_stored.cpp).
#pragma once

#include "pc98/machine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class OutputFile;

// Writes the PNG into an open output and puts it in place. False with a message. The output is
// then dropped.
bool writePng(OutputFile& file, const uint32_t* pixels, int width, int height, std::string& error);
inline bool writePng(OutputFile& file, const pc98::ScreenImage& image, std::string& error) {
    return writePng(file, image.pixels, pc98::screenWidth, pc98::screenHeight, error);
}
bool savePng(const std::string& path, const uint32_t* pixels, int width, int height,
             std::string& error);
inline bool savePng(const std::string& path, const pc98::ScreenImage& image, std::string& error) {
    return savePng(path, image.pixels, pc98::screenWidth, pc98::screenHeight, error);
}
// Pixels as 0x00RRGGBB. Natively only: the WebAssembly build reads no PNG.
bool loadPng(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height,
             std::string& error);

// The encoder: writes 0x00RRGGBB pixels as an 8-bit RGB PNG into the open output's stream.
// False with the encoder's reason (empty when it has none). Each build links one.
bool encodePng(OutputFile& file, const uint32_t* pixels, int width, int height,
               std::string& reason);

} // namespace host
