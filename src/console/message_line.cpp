// Emptying the message line:
// - the text screen cleared;
// - the cursor at the start of row 25;
// - the graphics band under it filled with colour 0 by a solid LIO box.
// Also the colour swatches that the dialogs draw in that band.
#include "console/message_line.h"

#include "console/escape_sequences.h"
#include "platform/lio.h"

namespace {

constexpr int solidBox = 2;
constexpr int filledBox = 5; // filled with its own colour, outlined in the line colour
constexpr int outlineColour = 15;

} // namespace

void clearMessageLine() {
    clearScreen();
    moveCursor(messageRow, 1);
    lioLine(0, messageBandTop, 639, messageBandBottom, 0, solidBox, 0, lioPatternBlock());
}

void drawSwatch(int left, int right, int colour) {
    lioLine(left, messageBandTop, right, messageBandBottom, outlineColour, filledBox, colour,
            lioPatternBlock());
}
