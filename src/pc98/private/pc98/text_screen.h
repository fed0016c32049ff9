// The text screen and its console: 80 x 25 cells, each a character and a PC-9801 attribute byte,
// and the cursor. Also the interpreter of the byte stream the program writes: escape sequences,
// control codes, and single- and double-byte Shift-JIS text.
#pragma once

#include <cstdint>

namespace pc98::text {

constexpr int columns = 80;
constexpr int rows = 25;

// Attribute bits.
constexpr uint8_t attrVisible = 0x01;
constexpr uint8_t attrBlink = 0x02;
constexpr uint8_t attrReverse = 0x04;
constexpr uint8_t attrUnderline = 0x08;
constexpr uint8_t attrVerticalLine = 0x10;
constexpr uint8_t attrNormal = 0xE1; // white, visible

// What a cell shows. A double-byte character takes two cells: the first holds the whole code
// with part Left, the second the same code with part Right.
enum class Part : uint8_t { Single, Left, Right };
struct Cell {
    uint16_t code = ' ';
    uint8_t attribute = attrNormal;
    Part part = Part::Single;
};

void reset();
// Interprets bytes written to the console.
void write(const uint8_t* bytes, int count);

// Rows and columns from 1.
const Cell& cell(int row, int column);
int cursorRow();
int cursorColumn();
bool cursorVisible();
bool functionKeyLineShown();
uint8_t currentAttribute();
// The function-key line as shown on row 25 while it is visible (80 cells).
void functionKeyLine(Cell out[columns]);

} // namespace pc98::text
