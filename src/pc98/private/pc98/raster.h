// Lines and boxes on a page, clipped exactly to a rectangle. The pixels drawn are those of the
// unclipped line that lie inside. A line far outside costs no more than its visible part.
#pragma once

#include <cstdint>

namespace pc98::raster {

struct Rect {
    int x1, y1, x2, y2; // inclusive, x1 <= x2, y1 <= y2
};

// The rectangle with corners (x1, y1), (x2, y2) given in any order.
Rect normalised(int x1, int y1, int x2, int y2);

// Calls plot(x, y) for every pixel of the line from (x1, y1) to (x2, y2) that lies in clip. Both
// end points are included. Each pixel is plotted once, from the first end point to the second.
// The line steps along its major axis. At step i the minor offset is
// floor((2 i minor + major) / (2 major)). So halves round away from the first end point.
// Lines, outlines and filled boxes return the number of pixels plotted.
int64_t line(int x1, int y1, int x2, int y2, const Rect& clip,
             void (*plot)(int x, int y, void* ctx), void* ctx);
// The pixels line() plots, one step at a time: (x, y) is the current step's pixel and next()
// moves to the following one. A caller that writes the pixels itself walks a line with it,
// without a call a pixel.
struct LineWalk {
    int x, y;
    int64_t steps;      // the visible steps, from the current one on
    int majorX, majorY; // the move of every step
    int minorX, minorY; // the move added when the minor offset grows
    int64_t remainder, twoMinor, twoMajor;

    void next() {
        x += majorX;
        y += majorY;
        remainder += twoMinor;
        if (remainder >= twoMajor) {
            remainder -= twoMajor;
            x += minorX;
            y += minorY;
        }
    }
};
// Starts the walk of the steps of the line that lie in clip, at the first of them; false when
// none does.
bool startLine(int x1, int y1, int x2, int y2, const Rect& clip, LineWalk& walk);
// The outline of the box with corners (x1, y1), (x2, y2), in any order; each pixel once. The
// pixels come in a clockwise walk from the top left corner: top edge, right edge, bottom edge,
// left edge.
int64_t box(int x1, int y1, int x2, int y2, const Rect& clip, void (*plot)(int x, int y, void* ctx),
            void* ctx);
// The part of the box with corners (x1, y1), (x2, y2), in any order, that lies in clip; false
// when none does.
bool clipBox(int x1, int y1, int x2, int y2, const Rect& clip, Rect& inside);
// The filled box, clipped; each pixel once, row by row from the top.
int64_t fillBox(int x1, int y1, int x2, int y2, const Rect& clip,
                void (*plot)(int x, int y, void* ctx), void* ctx);

// The step number of pixel (x, y) of the line that starts at (x1, y1): its distance from the
// first end point along the major axis.
int64_t lineStep(int x1, int y1, int x, int y);
// The step number of outline pixel (x, y) of `outline` in the clockwise walk that box() makes.
int64_t boxStep(const Rect& outline, int x, int y);
// Whether a 16-bit line style draws step `step`: bit 15 first, repeating every 16 steps.
inline bool styleBit(uint16_t style, int64_t step) {
    return (style >> (15 - step % 16)) & 1;
}

// The number of steps the last line started (line() or startLine) has visible: the pixels it
// considers; for tests of the clipping's cost.
int64_t lastLineSteps();

} // namespace pc98::raster
