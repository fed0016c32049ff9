// The window's own drawing when there is no graphics card. Pure arithmetic, no SDL.
// It finds the part of the screen that changed between two frames. It scales a part of the
// screen into the window's pixels, with one of three filters:
// - Nearest: each window pixel takes the screen pixel under its centre. A texture drawn with
//   nearest filtering does so too, and the mouse is mapped so.
// - Linear: each window pixel blends the two screen pixels nearest its centre.
// - Sharp-bilinear: the screen is scaled with nearest by the largest whole number that fits. Then
//   one linear step takes it to the picture's size. The renderer draws it so with a target
//   texture. At whole-number scales that is nearest.
#pragma once

#include "host/window_support/window_geometry.h"

#include <cstdint>

namespace host {

// A rectangle of screen pixels, from (x0, y0) up to but not including (x1, y1).
struct ScreenArea {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const ScreenArea&) const = default;
};

// The whole 640 x 400 screen.
ScreenArea wholeScreen();
// The smallest rectangle holding every pixel in which two 640 x 400 images differ.
// Empty when they are equal.
ScreenArea changedArea(const uint32_t* before, const uint32_t* after);

// The largest whole number by which `sourceSize` pixels fit in `size` (at least 1).
// It is the sharp-bilinear filter's nearest-neighbour step.
int wholeScaleWithin(int size, int sourceSize);

// The window pixels of the picture that show any of the area's screen pixels.
PictureRect windowArea(const PictureRect& picture, const ScreenArea& area,
                       Filter filter = Filter::Nearest);

// Writes the window pixels of `target` from the 640 x 400 screen into `pixels`.
// `target` is a part of the picture, in drawable pixels. `pixels` is a drawable of `pitch` pixels
// a row.
void scaleInto(const uint32_t* screen, const PictureRect& picture, const PictureRect& target,
               uint32_t* pixels, int pitch, Filter filter = Filter::Nearest);

} // namespace host
