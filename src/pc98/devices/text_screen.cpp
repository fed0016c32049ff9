// The text screen and its console: the 80 x 25 cells, the cursor and the function-key line. Also
// the interpreter of the bytes the program writes to the console: escape sequences, control
// codes, and single- and double-byte Shift-JIS text. An escape sequence or a lead byte that a
// write ends in the middle of stays pending until the next write.
//
// Some bytes are no character of their own: 80h, A0h, FDh-FFh, and a lead byte not followed by a
// trail byte. Each takes one cell and shows as a space in the current attribute. The byte after
// a lone lead byte is then taken as it is. DEL (7Fh) is a control code. It is ignored, like the
// other control codes without a meaning here.
#include "pc98/text_screen.h"

#include "pc98/pc98.h"

#include "pc98/video.h"

#include "common/sjis.h"
#include "pc98/host_access.h"
#include "pc98/keyboard.h"

namespace pc98::text {
namespace {

constexpr uint8_t esc = 0x1B;
constexpr uint8_t attrLabel = attrNormal | attrReverse; // the function-key labels
constexpr int maxParams = 16;
constexpr int maxParamValue = 9999;

// Where the interpreter stands between two bytes.
enum class Mode : uint8_t { Text, Escape, Sequence };

// The escape sequence ESC '[' being read: an optional marker ('<', '=', '>' or '?') first, then
// numbers separated by ';'. A parameter of -1 was left out.
struct Sequence {
    uint8_t marker = 0;
    int params[maxParams] = {-1};
    int count = 1;
    bool started = false; // a marker, digit or ';' has been read
    bool unknown = false; // an intermediate byte made it a sequence this console lacks
};

PC98_STATE Cell cells[rows][columns];
PC98_STATE int row = 1;
PC98_STATE int column = 1;
PC98_STATE int savedRow = 1;
PC98_STATE int savedColumn = 1;
PC98_STATE bool cursorOn = true;
PC98_STATE bool keyLineShown = true;
PC98_STATE uint8_t attribute = attrNormal;

PC98_STATE Mode mode = Mode::Text;
PC98_STATE Sequence sequence;
PC98_STATE int pendingLead = -1; // a lead byte waiting for its trail byte

Cell& at(int r, int c) {
    return cells[r - 1][c - 1];
}

constexpr Cell blankCell() {
    return Cell{' ', attrNormal, Part::Single};
}

// The last row the console writes on: row 25 belongs to the function-key line while it is shown.
int bottomRow() {
    return keyLineShown ? rows - 1 : rows;
}

int clampInt(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

void moveCursor(int r, int c) {
    row = clampInt(r, 1, bottomRow());
    column = clampInt(c, 1, columns);
}

// Before a cell is overwritten: the other half of a double-byte character it belongs to becomes
// a space, so no half character is left on the screen.
void breakPair(int r, int c) {
    Cell& target = at(r, c);
    if (target.part == Part::Left && c < columns) at(r, c + 1) = blankCell();
    if (target.part == Part::Right && c > 1) at(r, c - 1) = blankCell();
    target.part = Part::Single;
}

void eraseCells(int r, int from, int to) {
    for (int c = from; c <= to; ++c) breakPair(r, c);
    for (int c = from; c <= to; ++c) at(r, c) = blankCell();
}

void eraseRow(int r) {
    eraseCells(r, 1, columns);
}

void clearScreen() {
    for (int r = 1; r <= rows; ++r) eraseRow(r);
    row = 1;
    column = 1;
}

// The rows of the scroll region move up by one; the new bottom row is blank.
void scrollUp() {
    int bottom = bottomRow();
    for (int r = 1; r < bottom; ++r)
        for (int c = 1; c <= columns; ++c) at(r, c) = at(r + 1, c);
    eraseRow(bottom);
}

void lineFeed() {
    if (row >= bottomRow())
        scrollUp();
    else
        ++row;
}

// The console wraps as soon as column 80 has been written, not at the next character.
void advance(int width) {
    column += width;
    if (column > columns) {
        column = 1;
        lineFeed();
    }
}

void putSingle(uint16_t code) {
    breakPair(row, column);
    at(row, column) = Cell{code, attribute, Part::Single};
    advance(1);
}

void putDouble(uint16_t code) {
    if (column == columns) { // no room for both halves: column 80 stays blank
        breakPair(row, column);
        at(row, column) = blankCell();
        advance(1);
    }
    breakPair(row, column);
    breakPair(row, column + 1);
    at(row, column) = Cell{code, attribute, Part::Left};
    at(row, column + 1) = Cell{code, attribute, Part::Right};
    advance(2);
}

void setKeyLine(bool shown) {
    if (shown == keyLineShown) return;
    keyLineShown = shown;
    eraseRow(rows); // what was under the key line does not come back, nor does the line linger
    if (shown && row == rows) row = rows - 1;
}

// The cursor position as the console reports it, ESC [ rr ; cc R, delivered as one unit so that
// no typed key can come between its bytes.
void reportCursor() {
    uint8_t answer[8] = {esc,
                         '[',
                         static_cast<uint8_t>('0' + row / 10),
                         static_cast<uint8_t>('0' + row % 10),
                         ';',
                         static_cast<uint8_t>('0' + column / 10),
                         static_cast<uint8_t>('0' + column % 10),
                         'R'};
    keyboard::push(answer, 8);
}

// GRB bits of the colours 0-7 in the order black, red, green, yellow, blue, magenta, cyan, white.
uint8_t colourBits(int index) {
    uint8_t bits = 0;
    if (index & 1) bits |= 0x40; // red
    if (index & 2) bits |= 0x80; // green
    if (index & 4) bits |= 0x20; // blue
    return bits;
}

// A parameter, or `missing` when it was left out.
int param(int index, int missing) {
    if (index >= sequence.count || sequence.params[index] < 0) return missing;
    return sequence.params[index];
}

// A count or position, where 0 counts as 1 as well.
int param1(int index) {
    int v = param(index, 1);
    return v == 0 ? 1 : v;
}

// Each ESC [ ... m starts again from normal white and applies its parameters in order.
void selectAttribute() {
    uint8_t a = attrNormal;
    for (int i = 0; i < sequence.count; ++i) {
        int p = param(i, 0);
        switch (p) {
        case 0: a = attrNormal; break;
        case 2: a |= attrVerticalLine; break;
        case 4: a |= attrUnderline; break;
        case 5: a |= attrBlink; break;
        case 7: a |= attrReverse; break;
        case 8: a &= static_cast<uint8_t>(~attrVisible); break;
        default:
            if (p >= 30 && p <= 37) a = static_cast<uint8_t>((a & 0x1F) | colourBits(p - 30));
            if (p >= 40 && p <= 47)
                a = static_cast<uint8_t>((a & 0x1F) | colourBits(p - 40) | attrReverse);
            break;
        }
    }
    attribute = a;
}

void eraseInDisplay(int how) {
    if (how == 2) return clearScreen();
    if (how == 0) {
        eraseCells(row, column, columns);
        for (int r = row + 1; r <= rows; ++r) eraseRow(r);
    } else if (how == 1) {
        for (int r = 1; r < row; ++r) eraseRow(r);
        eraseCells(row, 1, column);
    }
}

void eraseInLine(int how) {
    if (how == 0)
        eraseCells(row, column, columns);
    else if (how == 1)
        eraseCells(row, 1, column);
    else if (how == 2)
        eraseRow(row);
}

// ESC [ > n h / l: the console's modes (1 the function-key line, 5 the cursor).
void setMode(bool high) {
    for (int i = 0; i < sequence.count; ++i) {
        int p = param(i, 0);
        if (p == 1)
            setKeyLine(!high);
        else if (p == 5)
            cursorOn = !high;
    }
}

void runPlainSequence(uint8_t final) {
    switch (final) {
    case 'H':
    case 'f': moveCursor(param1(0), param1(1)); break;
    case 'A': moveCursor(row - param1(0), column); break;
    case 'B': moveCursor(row + param1(0), column); break;
    case 'C': moveCursor(row, column + param1(0)); break;
    case 'D': moveCursor(row, column - param1(0)); break;
    case 'J': eraseInDisplay(param(0, 0)); break;
    case 'K': eraseInLine(param(0, 0)); break;
    case 'm': selectAttribute(); break;
    case 'n':
        if (param(0, 0) == 6) reportCursor();
        break;
    case 's':
        savedRow = row;
        savedColumn = column;
        break;
    case 'u': moveCursor(savedRow, savedColumn); break;
    default: break;
    }
}

void runSequence(uint8_t final) {
    if (sequence.unknown) return;
    if (sequence.marker == 0) return runPlainSequence(final);
    if (sequence.marker == '>' && (final == 'h' || final == 'l')) setMode(final == 'h');
}

// One byte of ESC [ ... It returns to text at the final byte, or at a byte that cannot be part
// of a sequence (that byte is swallowed with the sequence). An ESC starts a new sequence instead.
void sequenceByte(uint8_t b) {
    Sequence& s = sequence;
    if (b == esc) {
        mode = Mode::Escape;
    } else if (b >= '0' && b <= '9') {
        int& p = s.params[s.count - 1];
        p = p < 0 ? b - '0' : p * 10 + (b - '0');
        if (p > maxParamValue) p = maxParamValue;
        s.started = true;
    } else if (b == ';') {
        if (s.count < maxParams)
            s.params[s.count++] = -1;
        else
            s.unknown = true;
        s.started = true;
    } else if (b >= '<' && b <= '?' && !s.started) {
        s.marker = b;
        s.started = true;
    } else if (b >= 0x20 && b <= 0x2F) {
        s.unknown = true;
    } else if (b >= 0x40 && b <= 0x7E) {
        runSequence(b);
        mode = Mode::Text;
    } else {
        mode = Mode::Text;
    }
}

void escapeByte(uint8_t b) {
    if (b == '[') {
        sequence = Sequence{};
        mode = Mode::Sequence;
        return;
    }
    if (b == esc) return; // the first ESC was a stray one; this one starts the sequence
    if (b == '*') clearScreen();
    mode = Mode::Text; // ESC and any other byte: a sequence this console lacks, swallowed
}

void control(uint8_t b) {
    switch (b) {
    case '\r': column = 1; break;
    case '\n': lineFeed(); break;
    case 0x08:
        if (column > 1) --column;
        break;
    case '\t': column = clampInt((column - 1) / 8 * 8 + 9, 1, columns); break;
    case 0x07: host().bell(); break;
    case esc: mode = Mode::Escape; break;
    default: break;
    }
}

void textByte(uint8_t b) {
    if (pendingLead >= 0) {
        uint8_t lead = static_cast<uint8_t>(pendingLead);
        pendingLead = -1;
        if (sjis::isTrailByte(b)) return putDouble(static_cast<uint16_t>(lead << 8 | b));
        putSingle(' '); // the lone lead byte
    }
    if (sjis::isLeadByte(b)) {
        pendingLead = b;
    } else if (sjis::isPrintableSingle(b)) {
        putSingle(b);
    } else if (b >= 0x80) {
        putSingle(' ');
    } else {
        control(b);
    }
}

} // namespace

void reset() {
    for (auto& r : cells)
        for (Cell& c : r) c = blankCell();
    row = column = 1;
    savedRow = savedColumn = 1;
    cursorOn = true;
    keyLineShown = true;
    attribute = attrNormal;
    mode = Mode::Text;
    sequence = Sequence{};
    pendingLead = -1;
}

void write(const uint8_t* bytes, int count) {
    video::touch();
    for (int i = 0; i < count; ++i) {
        uint8_t b = bytes[i];
        if (mode == Mode::Escape)
            escapeByte(b);
        else if (mode == Mode::Sequence)
            sequenceByte(b);
        else
            textByte(b);
    }
}

const Cell& cell(int r, int c) {
    return at(clampInt(r, 1, rows), clampInt(c, 1, columns));
}
int cursorRow() {
    return row;
}
int cursorColumn() {
    return column;
}
bool cursorVisible() {
    return cursorOn;
}
bool functionKeyLineShown() {
    return keyLineShown;
}
uint8_t currentAttribute() {
    return attribute;
}

// Ten labels of six columns, one per F-key, each the printable part of the key's string in the
// key table installed now.
void functionKeyLine(Cell out[columns]) {
    static constexpr int labelColumns[10] = {2, 9, 16, 23, 30, 39, 46, 53, 60, 67};
    constexpr int labelWidth = 6;
    constexpr int entrySize = 16;
    for (int c = 0; c < columns; ++c) out[c] = blankCell();
    const uint8_t* table = keyboard::keyTable();
    for (int key = 0; key < 10; ++key) {
        Cell* label = out + labelColumns[key] - 1;
        for (int c = 0; c < labelWidth; ++c) label[c] = Cell{' ', attrLabel, Part::Single};
        const uint8_t* entry = table + key * entrySize;
        int used = 0;
        for (int i = 0; i < entrySize && entry[i] != 0 && used < labelWidth; ++i) {
            uint8_t b = entry[i];
            if (sjis::isLeadByte(b) && i + 1 < entrySize && sjis::isTrailByte(entry[i + 1])) {
                if (used + 2 > labelWidth) break;
                uint16_t code = static_cast<uint16_t>(b << 8 | entry[i + 1]);
                label[used++] = Cell{code, attrLabel, Part::Left};
                label[used++] = Cell{code, attrLabel, Part::Right};
                ++i;
            } else if (sjis::isPrintableSingle(b)) {
                label[used++] = Cell{b, attrLabel, Part::Single};
            }
        }
    }
}

} // namespace pc98::text
