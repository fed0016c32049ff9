// The codes the keys deliver while the program runs.
// - The ten function keys and the special keys get them from the program's key table.
// - The others (RETURN, ESC, BS) are their own control codes.
#pragma once

constexpr int keyF1 = 2;
constexpr int keyF2 = 6;
constexpr int keyF3 = 10;
constexpr int keyF4 = 11;
constexpr int keyF5 = 12;
constexpr int keyF6 = 15;
constexpr int keyF7 = 20;
constexpr int keyF8 = 22;
constexpr int keyF9 = 25;
constexpr int keyF10 = 28;

constexpr int keyRollUp = 23;
constexpr int keyRollDown = 26;
constexpr int keyIns = 18;
constexpr int keyDel = 7;
constexpr int keyUp = 5;
constexpr int keyLeft = 19;
constexpr int keyRight = 4;
constexpr int keyDown = 24;
constexpr int keyHomeClr = 1;
constexpr int keyHelp = 21;
constexpr int keyShiftHomeClr = 17;

constexpr int keyReturn = 13;
constexpr int keyEsc = 27;
constexpr int keyBs = 8;
