// The cursor position report: the question ESC [6n and its eight-byte answer.
// The answer is read without a check. It has two decimal digits each for the row and the column.
#include "console/cursor_query.h"

#include "pc98/dos_crt.h"
#include "pc98/pc98.h"

namespace {

constexpr int answerLength = 8; // ESC [ r r ; c c R

} // namespace

void flushKeyboard() {
    pc98::Regs r;
    r.ax = pc98::pair(0x0C, 0);
    pc98::callInterrupt(0x21, r);
}

void queryCursor(int16_t& column, int16_t& row) {
    flushKeyboard();
    pc98::conPrintf("\x1b[6n");
    int answer[answerLength];
    for (int& key : answer) key = pc98::conGetch();
    row = static_cast<int16_t>(10 * (answer[2] - '0') + (answer[3] - '0'));
    column = static_cast<int16_t>(10 * (answer[5] - '0') + (answer[6] - '0'));
}
