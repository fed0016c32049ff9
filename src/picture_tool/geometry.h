// The importer's geometry. Pure arithmetic, no image data.
// - Where a source image of any size goes on the 640 x 400 screen: fit or fill, square or 4:3
//   display pixels, the gravity.
// - How far it may be shrunk while loading.
// - The resampling taps of one line.
#pragma once

#include <cstdint>
#include <vector>

namespace tool {

constexpr int screenWidth = 640;
constexpr int screenHeight = 400;
constexpr int bandTop = 384; // the program's message line covers rows 384 to 399

// On a 4:3 display the 640 x 400 screen is stretched to 640 x 480. Each pixel is 1.2 times as
// tall as wide.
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

// The area is the screen, or the rows above the band.
// - Fit: the whole source inside the area, placed by the gravity (centred by default).
// - Fill: the area covered, and what sticks out cut off. The gravity says which part is kept.
// With `fourThree` the source is squeezed vertically by 1.2. So it keeps its shape on a 4:3
// display. False when the source is empty (a width or height below 1).
bool frame(int64_t width, int64_t height, const Geometry& geometry, Framed& framed);

// The factor (0 < factor <= 1) by which the whole source may be shrunk while it is loaded.
// Shrunk so, it still keeps at least `oversample` source pixels per screen pixel in each
// direction of `framed`.
double loadShrink(const Framed& framed, double oversample);

// One output sample of a resampling pass: source samples from `first` with their weights.
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

// The weights of `count` (at least 1) output samples over the source span [start, start + span).
// The line has `length` (at least 1) samples.
// - Shrinking: the covered area of each source sample.
// - Enlarging: a tent.
// Every tap lies within the line. The weights sum to 1.
std::vector<Taps> tapsFor(int count, double start, double span, int length);

} // namespace tool
