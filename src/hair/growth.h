// The growth engine:
// - the turtle, a pen with a position and a heading;
// - the integer sine table it steps with;
// - the growth pass, which draws one fresh wavy strand for every planted hair.
#pragma once

#include <cstdint>

// The pen: its position in screen coordinates, and its heading.
// The heading is in whole degrees, counter-clockwise from the positive x axis, always 0 to 359.
struct Turtle {
    int16_t x;
    int16_t y;
    int16_t heading;
};

extern Turtle turtle;

// floor(127 sin k + 1/2) for k = 0 to 450 degrees, exact halves rounded up.
// The sine of a heading h is entry h; its cosine is entry h + 90.
constexpr int sineTableSize = 451;
using SineTable = int8_t[sineTableSize];

extern const SineTable sineTable;

// The steps of a growth pass: the segments of every strand.
constexpr int growthSteps = 20;

// Sets the pen position; draws nothing.
void turtleMoveTo(int16_t x, int16_t y);
// heading = angle mod 360, in 0 to 359 for any angle.
void turtleSetHeading(int16_t angle);
// heading = (heading + degrees) mod 360, in 0 to 359 for any turn.
void turtleTurn(int16_t degrees);
// Moves the pen n units along the heading, with 16-bit wrap.
// Each axis is rounded to the nearest pixel, halves up.
// Draws the segment with lioLine in colour when colour is 0 or more.
void turtleForward(int16_t n, int16_t colour);

// One strand for every planted hair. Every tip goes back to its root. Then come 20 steps. In each
// step each hair, in table order, takes one random turn and one segment. Each step is followed by
// `speed` vertical retraces. Returns at once when no hair is planted.
void growPass();
