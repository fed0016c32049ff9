// The menu bar on row 25: the ten function-key labels and the hair counter.
#pragma once

// The counter "毛:%03d" with hairCount at row 25, column 74, in the attribute in force.
void showHairCount();
// The ten labels in reversed cyan, then white, then the hair counter.
void showMenuBar();
