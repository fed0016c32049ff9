// Where the picture lies in the window. Pure arithmetic, no SDL.
// - Its place in the drawable: at the largest whole-number scale that fits, centred.
// - The mapping between window points and screen pixels, with the window-to-drawable ratio of
//   HiDPI displays.
#pragma once

#include "host/run/options.h"

namespace host {

// The picture's height at scale 1: 400 rows, or 480 when shown at 4:3.
int pictureHeight(Aspect aspect);

struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0; // in drawable pixels
    bool operator==(const PictureRect&) const = default;
};

struct WindowGeometry {
    int windowW = 0, windowH = 0;     // the window in points, as mouse events give positions
    int drawableW = 0, drawableH = 0; // the drawable in pixels
    PictureRect picture;
    PictureRect legend; // under the picture, as wide; empty when the legend is hidden
};

// The window's starting scale: drawable pixels for each pixel of the screen.
// - The desktop's usable area is usableW x usableH points.
// - Each point is pixelsPerPoint pixels (2 on a HiDPI desktop at 200 %).
// - The picture has a legend of legendHeight rows under it at scale 1 (0: none).
// The scale is the one asked for, or the largest when none is (0). It is reduced to the largest
// whose window fits, and never below 1.
int fittingScale(int asked, int usableW, int usableH, Aspect aspect, int legendHeight = 0,
                 double pixelsPerPoint = 1.0);
// The window's size in points for a scale. The picture and the legend take that many pixels a
// pixel. Each point is pixelsPerPoint pixels.
void windowSizeFor(int scale, Aspect aspect, int legendHeight, double pixelsPerPoint, int& windowW,
                   int& windowH);

// The geometry of a window of windowW x windowH points. Its drawable is drawableW x drawableH
// pixels. A legend of legendHeight rows at scale 1 lies under the picture (0: none).
// - The picture and its legend take the largest whole-number scale that fits, centred together.
// - When even scale 1 does not fit, or when `fill` asks to fill the drawable, they are scaled to
//   fit with their shape kept.
WindowGeometry windowGeometry(int windowW, int windowH, int drawableW, int drawableH, Aspect aspect,
                              bool fill = false, int legendHeight = 0);

// The screen pixel under a window point, and whether the point is on the picture.
// Off the picture (in the bars around it) the pixel lies beyond 0..639, 0..399 on that side.
struct ScreenPoint {
    int x = 0, y = 0;
    bool inside = false;
};
ScreenPoint screenPointAt(const WindowGeometry& geometry, int windowX, int windowY);

// The window point over the centre of a screen pixel.
void windowPointOf(const WindowGeometry& geometry, int screenX, int screenY, int& windowX,
                   int& windowY);

} // namespace host
