// The message line: text row 25 and the graphics band y 384 to 399 under it.
#pragma once

// Row 25 of the text screen, and the pixel rows behind it.
constexpr int messageRow = 25;
constexpr int messageBandTop = 384;
constexpr int messageBandBottom = 399;

// Clears the whole text screen and puts the cursor at row 25, column 1.
// Fills the band y 384 to 399 with colour 0.
void clearMessageLine();
// A swatch in the band: a box from x = left to right, filled with the colour.
// Its outline is colour 15.
void drawSwatch(int left, int right, int colour);
