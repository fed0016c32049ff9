// Text attributes: a PC-9801 text attribute byte turned into the console's attribute sequence.
// Also the attribute values the program uses.
#pragma once

constexpr int attrWhite = 225;         // normal text
constexpr int attrBlinkingWhite = 227; // hints, dialog brackets, the playback caption
constexpr int attrBlinkingYellow = 195;
constexpr int attrReversedCyan = 165; // menu labels
constexpr int attrGreen = 129;
constexpr int attrRed = 65;
constexpr int attrBlue = 33;

// ESC [, then "5;", "7;", "4;", "2;" for bits 1 to 4 of the byte that are set.
// Then the foreground "3c" with the colour of bits 5 to 7, and "m". Bit 0 changes nothing.
void setTextAttribute(int attribute);
