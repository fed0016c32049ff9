// A fuzzer of the console's interpreter (the text screen's escape sequences, control codes and
// Shift-JIS text): arbitrary bytes written once whole and once in pieces whose sizes the first
// byte chooses. The cursor must stay on the screen, every double-byte character must fill a Left
// cell and the Right cell after it with the same code, single cells must hold one byte, and the
// pieces must leave the same screen as the whole.
#include "fake_host.h"
#include "pc98/keyboard.h"
#include "pc98/machine.h"
#include "pc98/text_screen.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// The host's entry into the program is never taken here.
int programMain(int, char**) {
    return 0;
}

namespace {

using pc98::text::Cell;
using pc98::text::Part;

struct Screen {
    std::vector<Cell> cells;
    int row, column;
    bool cursorVisible, keyLine;
    uint8_t attribute;
};

Screen snapshot() {
    Screen s;
    for (int r = 1; r <= pc98::text::rows; ++r)
        for (int c = 1; c <= pc98::text::columns; ++c) s.cells.push_back(pc98::text::cell(r, c));
    s.row = pc98::text::cursorRow();
    s.column = pc98::text::cursorColumn();
    s.cursorVisible = pc98::text::cursorVisible();
    s.keyLine = pc98::text::functionKeyLineShown();
    s.attribute = pc98::text::currentAttribute();
    return s;
}

bool same(const Cell& a, const Cell& b) {
    return a.code == b.code && a.attribute == b.attribute && a.part == b.part;
}

void checkInvariants(const Screen& s) {
    if (s.row < 1 || s.row > pc98::text::rows) std::abort();
    if (s.column < 1 || s.column > pc98::text::columns) std::abort();
    for (int r = 0; r < pc98::text::rows; ++r) {
        const Cell* line = &s.cells[static_cast<size_t>(r * pc98::text::columns)];
        for (int c = 0; c < pc98::text::columns; ++c) {
            const Cell& cell = line[c];
            if (cell.part == Part::Single && cell.code > 0xFF) std::abort();
            if (cell.part == Part::Left &&
                (c + 1 >= pc98::text::columns || line[c + 1].part != Part::Right ||
                 line[c + 1].code != cell.code))
                std::abort();
            if (cell.part == Part::Right &&
                (c == 0 || line[c - 1].part != Part::Left || line[c - 1].code != cell.code))
                std::abort();
        }
    }
}

void restart() {
    pc98::keyboard::reset();
    pc98::text::reset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static test::FakeHost host;
    static bool on = false;
    if (!on) {
        test::powerOn(host);
        on = true;
    }
    const size_t piece = 1 + data[0] % 7;
    const uint8_t* bytes = data + 1;
    const int count = static_cast<int>(size - 1);

    restart();
    pc98::text::write(bytes, count);
    const Screen whole = snapshot();
    checkInvariants(whole);

    restart();
    for (int at = 0; at < count; at += static_cast<int>(piece))
        pc98::text::write(bytes + at, std::min(static_cast<int>(piece), count - at));
    const Screen pieces = snapshot();
    checkInvariants(pieces);

    if (whole.row != pieces.row || whole.column != pieces.column ||
        whole.cursorVisible != pieces.cursorVisible || whole.keyLine != pieces.keyLine ||
        whole.attribute != pieces.attribute)
        std::abort();
    for (size_t i = 0; i < whole.cells.size(); ++i)
        if (!same(whole.cells[i], pieces.cells[i])) std::abort();
    return 0;
}
