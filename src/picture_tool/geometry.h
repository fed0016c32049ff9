// The importer's geometry: where a source image of any size goes on the 640 x 400 screen (fit or
// fill, square or 4:3 display pixels, the gravity), how far it may be shrunk while loading, and the
// resampling taps of one line. Pure arithmetic, no image data.
#pragma once

#include <cstdint>
#include <vector>

namespace tool {

constexpr int screenWidth = 640;
constexpr int screenHeight = 400;
constexpr int bandTop = 384; // the program's message line covers rows 384 to 399

// On a 4:3 display the 640 x 400 screen is stretched to 640 x 480: each pixel 1.2 times as tall
// as wide.
constexpr double fourThreePixelHeight = 1.2;

enum class Framing { Fit, Fill };
enum class Gravity { Center, Top, Bottom, Left, Right };

struct Geometry {
    Framing framing = Framing::Fit;
    Gravity gravity = Gravity::Center;
    bool fourThree = false; // prepare the picture for the 4:3 display shape
    bool keepBand = false;  // picture in rows 0 to 383; rows 384 to 399 stay colour 0
};

// Where the picture goes on the screen and which part of the source it shows.
struct Framed {
    int x = 0, y = 0, width = 0, height = 0; // on the screen
    double sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
};

// Fit: the whole source inside the area (the screen, or the rows above the band), placed by the
// gravity (centred by default). Fill: the area covered and what sticks out cut off; the gravity
// says which part is kept. With `fourThree` the source is squeezed vertically by 1.2 so that it
// keeps its shape on a 4:3 display. False when the source is empty (a width or height below 1).
bool frame(int64_t width, int64_t height, const Geometry& geometry, Framed& framed);

// The factor (0 < factor <= 1) by which the whole source may be shrunk while it is loaded and
// still keep at least `oversample` source pixels per screen pixel in each direction of `framed`.
double loadShrink(const Framed& framed, double oversample);

// One output sample of a resampling pass: source samples from `first` with their weights.
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

// The weights of `count` (at least 1) output samples over the source span [start, start + span)
// of a line of `length` (at least 1) samples: the covered area of each source sample when
// shrinking, a tent when enlarging. Every tap lies within the line; the weights sum to 1.
std::vector<Taps> tapsFor(int count, double start, double span, int length);

} // namespace tool
