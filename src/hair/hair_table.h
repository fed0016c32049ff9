// The table of planted hairs, and the count of planted hairs (0 to 500).
// The table has room for 501 records: the planted hairs, then the working record at index
// hairCount.
#pragma once

#include <cstdint>

// One hair: its root, the current end of the strand being grown, and its planted length.
// Also its direction, in whole degrees counter-clockwise from the positive x axis.
struct HairRecord {
    int16_t rootX;
    int16_t rootY;
    int16_t tipX;
    int16_t tipY;
    int16_t length;
    int16_t angle;
};

// The most hairs the table holds. The record after the last planted one is the working record.
constexpr int hairLimit = 500;
using HairTable = HairRecord[hairLimit + 1];

extern HairTable hairTable;
extern int16_t hairCount;

// The table as the program starts: every record zero, no hair planted.
void resetHairTable();
