// The importer's work that needs no image decoder. Decoded sRGB pixels over black are:
// - framed on the 640 x 400 screen;
// - resampled in linear light;
// - quantised to 16 colours of 4-bit levels and dithered into a plane picture.
// The command reads images with libvips and hands their pixels here. The browser build hands the
// pixels its page decoded.
#pragma once

#include "geometry.h"

#include "common/plane_files.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tool {

// 8-bit sRGB pixels already laid over black.
// - `channels` bytes a pixel: 3 for red, green, blue; 4 with a fourth byte that is ignored.
// - Rows of width x channels bytes, top row first.
struct SrgbPixels {
    int width = 0, height = 0;
    int channels = 3;
    const uint8_t* bytes = nullptr;
};

// Lays `pixels` (straight-alpha red, green, blue, alpha pixels) over black in place.
// It does so as libvips flattens an 8-bit image. Each colour byte becomes itself times its
// alpha / 255, rounded down. The alpha becomes 255.
void layOverBlack(uint8_t* rgba, size_t pixels);

// The part of `image` that `framed` shows (frame() of the image's size), into `picture`:
// - resampled to the framed size in linear light: a box filter when shrinking, bilinear when
//   enlarging;
// - quantised to 16 colours of 4-bit levels. Black is among them, darkest first, when the picture
//   leaves a border.
// - dithered to them.
// `picture` gets its planes (all else colour 0) and levels. False with a message when the
// quantiser fails.
bool quantisePicture(const SrgbPixels& image, const Framed& framed, host::PlanePicture& picture,
                     std::string& error);

} // namespace tool
