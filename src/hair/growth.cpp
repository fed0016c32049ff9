// The growth engine: the turtle, the sine table, and the growth pass.
// The pass grows every planted hair by 20 wiggling segments. It waits `speed` vertical retraces
// after each step.
#include "hair/growth.h"

#include "pc98/pc98.h"

#include "hair/growth_settings.h"
#include "hair/hair_table.h"
#include "pc98/dos_crt.h"
#include "platform/display.h"
#include "platform/lio.h"

PC98_STATE Turtle turtle = {0, 0, 0};

// Entry k is floor(127 sin k + 1/2) evaluated exactly.
// - 30 and 150 degrees give 64; 210 and 330 give -63. Their sine is +-1/2 exactly.
// - Floating point would land on the other side of the half there.
// Each row starts at the degree in its comment.
const SineTable sineTable = {
    0,    2,    4,    7,    9,    11,   13,   15,   18,   20,   // 0
    22,   24,   26,   29,   31,   33,   35,   37,   39,   41,   // 10
    43,   46,   48,   50,   52,   54,   56,   58,   60,   62,   // 20
    64,   65,   67,   69,   71,   73,   75,   76,   78,   80,   // 30
    82,   83,   85,   87,   88,   90,   91,   93,   94,   96,   // 40
    97,   99,   100,  101,  103,  104,  105,  107,  108,  109,  // 50
    110,  111,  112,  113,  114,  115,  116,  117,  118,  119,  // 60
    119,  120,  121,  121,  122,  123,  123,  124,  124,  125,  // 70
    125,  125,  126,  126,  126,  127,  127,  127,  127,  127,  // 80
    127,  127,  127,  127,  127,  127,  126,  126,  126,  125,  // 90
    125,  125,  124,  124,  123,  123,  122,  121,  121,  120,  // 100
    119,  119,  118,  117,  116,  115,  114,  113,  112,  111,  // 110
    110,  109,  108,  107,  105,  104,  103,  101,  100,  99,   // 120
    97,   96,   94,   93,   91,   90,   88,   87,   85,   83,   // 130
    82,   80,   78,   76,   75,   73,   71,   69,   67,   65,   // 140
    64,   62,   60,   58,   56,   54,   52,   50,   48,   46,   // 150
    43,   41,   39,   37,   35,   33,   31,   29,   26,   24,   // 160
    22,   20,   18,   15,   13,   11,   9,    7,    4,    2,    // 170
    0,    -2,   -4,   -7,   -9,   -11,  -13,  -15,  -18,  -20,  // 180
    -22,  -24,  -26,  -29,  -31,  -33,  -35,  -37,  -39,  -41,  // 190
    -43,  -46,  -48,  -50,  -52,  -54,  -56,  -58,  -60,  -62,  // 200
    -63,  -65,  -67,  -69,  -71,  -73,  -75,  -76,  -78,  -80,  // 210
    -82,  -83,  -85,  -87,  -88,  -90,  -91,  -93,  -94,  -96,  // 220
    -97,  -99,  -100, -101, -103, -104, -105, -107, -108, -109, // 230
    -110, -111, -112, -113, -114, -115, -116, -117, -118, -119, // 240
    -119, -120, -121, -121, -122, -123, -123, -124, -124, -125, // 250
    -125, -125, -126, -126, -126, -127, -127, -127, -127, -127, // 260
    -127, -127, -127, -127, -127, -127, -126, -126, -126, -125, // 270
    -125, -125, -124, -124, -123, -123, -122, -121, -121, -120, // 280
    -119, -119, -118, -117, -116, -115, -114, -113, -112, -111, // 290
    -110, -109, -108, -107, -105, -104, -103, -101, -100, -99,  // 300
    -97,  -96,  -94,  -93,  -91,  -90,  -88,  -87,  -85,  -83,  // 310
    -82,  -80,  -78,  -76,  -75,  -73,  -71,  -69,  -67,  -65,  // 320
    -63,  -62,  -60,  -58,  -56,  -54,  -52,  -50,  -48,  -46,  // 330
    -43,  -41,  -39,  -37,  -35,  -33,  -31,  -29,  -26,  -24,  // 340
    -22,  -20,  -18,  -15,  -13,  -11,  -9,   -7,   -4,   -2,   // 350
    0,    2,    4,    7,    9,    11,   13,   15,   18,   20,   // 360
    22,   24,   26,   29,   31,   33,   35,   37,   39,   41,   // 370
    43,   46,   48,   50,   52,   54,   56,   58,   60,   62,   // 380
    64,   65,   67,   69,   71,   73,   75,   76,   78,   80,   // 390
    82,   83,   85,   87,   88,   90,   91,   93,   94,   96,   // 400
    97,   99,   100,  101,  103,  104,  105,  107,  108,  109,  // 410
    110,  111,  112,  113,  114,  115,  116,  117,  118,  119,  // 420
    119,  120,  121,  121,  122,  123,  123,  124,  124,  125,  // 430
    125,  125,  126,  126,  126,  127,  127,  127,  127,  127,  // 440
    127,                                                        // 450
};

namespace {

constexpr int fullTurn = 360;
constexpr int cosineOffset = 90;
// The 7-bit fixed point of the 127-scaled table: add half a unit, shift right arithmetically.
constexpr int32_t fixedHalf = 64;
constexpr int fixedShift = 7;
// The random turn factor takes the values -2 to 2; turns are in units of 3 x curl degrees.
constexpr int turnFactors = 5;
constexpr int turnFactorOffset = 2;
constexpr int turnUnit = 3;
constexpr int segmentDivisor = 20;
// lioLine's kind 0 with s = 0: a solid line.
constexpr int lineKind = 0;

int16_t degreesIn360(int degrees) {
    // A heading plus one turn is mostly within a turn of the range. One add or subtract, without
    // a branch, brings it in. Only larger angles take the division.
    int reduced = degrees < 0           ? degrees + fullTurn
                  : degrees >= fullTurn ? degrees - fullTurn
                                        : degrees;
    if (reduced < 0 || reduced >= fullTurn) {
        reduced = degrees % fullTurn;
        if (reduced < 0) reduced += fullTurn;
    }
    return static_cast<int16_t>(reduced);
}

// n x the table entry, rounded to the nearest integer with halves up, in 32-bit arithmetic.
int16_t scaled(int16_t n, int8_t entry) {
    return static_cast<int16_t>((static_cast<int32_t>(n) * entry + fixedHalf) >> fixedShift);
}

} // namespace

void turtleMoveTo(int16_t x, int16_t y) {
    turtle.x = x;
    turtle.y = y;
}

void turtleSetHeading(int16_t angle) {
    turtle.heading = degreesIn360(angle);
}

void turtleTurn(int16_t degrees) {
    turtle.heading = degreesIn360(turtle.heading + degrees);
}

namespace {

// The body of turtleForward, inlined into the growth pass. The pass reads the new pen position
// back at once. Reading two 16-bit fields just stored by a call stalls common processors.
[[gnu::always_inline]] inline void moveForward(int16_t n, int16_t colour) {
    const int16_t dx = scaled(n, sineTable[turtle.heading + cosineOffset]);
    const int16_t dy = scaled(n, sineTable[turtle.heading]);
    const int16_t x = static_cast<int16_t>(turtle.x + dx);
    const int16_t y = static_cast<int16_t>(turtle.y - dy); // a positive sine moves the pen up
    if (colour >= 0) lioLine(turtle.x, turtle.y, x, y, colour, lineKind, 0, lioPatternBlock());
    turtle.x = x;
    turtle.y = y;
}

} // namespace

void turtleForward(int16_t n, int16_t colour) {
    moveForward(n, colour);
}

void growPass() {
    if (hairCount < 1) return;
    for (int i = 0; i < hairCount; ++i) {
        hairTable[i].tipX = hairTable[i].rootX;
        hairTable[i].tipY = hairTable[i].rootY;
    }
    for (int step = 0; step < growthSteps; ++step) {
        for (int i = 0; i < hairCount; ++i) {
            HairRecord& hair = hairTable[i];
            // The draw comes first so that the heading is set and turned without a call between.
            const int factor = pc98::crtRand() % turnFactors - turnFactorOffset;
            turtleMoveTo(hair.tipX, hair.tipY);
            turtleSetHeading(hair.angle);
            turtleTurn(static_cast<int16_t>(factor * growthSettings.curl * turnUnit));
            moveForward(static_cast<int16_t>(hair.length / segmentDivisor + 1),
                        growthSettings.hairColor);
            hair.tipX = turtle.x;
            hair.tipY = turtle.y;
        }
        for (int wait = 0; wait < growthSettings.speed; ++wait) waitVsync();
    }
}
