// PNG files of the screen: writing a ScreenImage (640 x 400) and reading a PNG back for tests.
#pragma once

#include "pc98/machine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class OutputFile;

// Writes the PNG into an open output and puts it in place; false with a message (the output is
// then dropped).
bool writePng(OutputFile& file, const uint32_t* pixels, int width, int height, std::string& error);
inline bool writePng(OutputFile& file, const pc98::ScreenImage& image, std::string& error) {
    return writePng(file, image.pixels, pc98::screenWidth, pc98::screenHeight, error);
}
bool savePng(const std::string& path, const uint32_t* pixels, int width, int height,
             std::string& error);
inline bool savePng(const std::string& path, const pc98::ScreenImage& image, std::string& error) {
    return savePng(path, image.pixels, pc98::screenWidth, pc98::screenHeight, error);
}
// Pixels as 0x00RRGGBB.
bool loadPng(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height,
             std::string& error);

} // namespace host
