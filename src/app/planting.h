// Planting a hair with the mouse:
// - the root at the press that started it;
// - a rubber-band line to the pointer while the tip is chosen;
// - the hair's length and angle at the press that ends it.
#pragma once

// Runs one planting from the poll that found the left button down.
// The left button at the tip plants the hair (while the table has room). The right button drops
// it.
void plantHair();

// The planted length and angle of a hair from its root to a tip, as planting computes them.
struct HairShape {
    int length;
    int angle; // 0 to 359
};
HairShape hairShape(int rootX, int rootY, int tipX, int tipY);
