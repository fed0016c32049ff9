// The growth engine: the turtle (a pen with a position and a heading), the integer sine table it
// steps with, and the growth pass that draws one fresh wavy strand for every planted hair.
#pragma once

#include <cstdint>

// The pen: its position in screen coordinates and its heading in whole degrees, counter-clockwise
// from the positive x axis, always 0 to 359.
struct Turtle {
    int16_t x;
    int16_t y;
    int16_t heading;
};

extern Turtle turtle;

// floor(127 sin k + 1/2) for k = 0 to 450 degrees, exact halves rounded up: the sine of a heading h
// is entry h, its cosine entry h + 90.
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
// Moves the pen n units along the heading (each axis rounded to the nearest pixel, halves up),
// with 16-bit wrap; draws the segment with lioLine in colour when colour is 0 or more.
void turtleForward(int16_t n, int16_t colour);

// One strand for every planted hair: every tip back at its root, then 20 steps in which each
// hair, in table order, takes one random turn and one segment, each step followed by `speed`
// vertical retraces. Returns at once when no hair is planted.
void growPass();
