// Emptying the message line: the text screen cleared, the cursor at the start of row 25, and the
// graphics band under it filled with colour 0 by a solid LIO box.
#include "console/message_line.h"

#include "console/escape_sequences.h"
#include "platform/lio.h"

namespace {

constexpr int messageRow = 25;
constexpr int bandTop = 384;
constexpr int bandBottom = 399;
constexpr int solidBox = 2;

} // namespace

void clearMessageLine() {
    clearScreen();
    moveCursor(messageRow, 1);
    lioLine(0, bandTop, 639, bandBottom, 0, solidBox, 0, lioPatternBlock());
}
