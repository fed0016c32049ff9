// A small program for checking the real window: it sets a palette, draws filled boxes and lines
// straight into the VRAM planes, writes text in several attributes (Japanese too) over them,
// shows the mouse pointer, and echoes typed characters (double-byte ones too) on row 10 until
// ESC.
#include "pc98/dos_crt.h"
#include "pc98/pc98.h"

namespace {

constexpr uint16_t planeSegment[4] = {0xA800, 0xB000, 0xB800, 0xE000}; // B, R, G, E

struct Colour {
    uint8_t green, red, blue;
};

constexpr Colour palette[16] = {
    {0, 0, 0},   {0, 0, 12},   {0, 13, 2},  {3, 11, 11}, {12, 0, 0}, {10, 0, 10},
    {13, 13, 0}, {15, 15, 15}, {8, 8, 8},   {8, 15, 0},  {5, 5, 15}, {15, 5, 5},
    {4, 4, 4},   {11, 3, 11},  {15, 15, 9}, {7, 11, 15},
};

void setPalette() {
    for (int i = 0; i < 16; ++i) {
        pc98::outPort(0xA8, static_cast<uint8_t>(i));
        pc98::outPort(0xAA, palette[i].green);
        pc98::outPort(0xAC, palette[i].red);
        pc98::outPort(0xAE, palette[i].blue);
    }
}

// One pixel, read-modify-write of each plane's byte.
void plot(int x, int y, int colour) {
    const uint16_t offset = static_cast<uint16_t>(y * 80 + x / 8);
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
    for (int p = 0; p < 4; ++p) {
        uint8_t b = pc98::peekByte(planeSegment[p], offset);
        b = (colour >> p & 1) ? static_cast<uint8_t>(b | mask) : static_cast<uint8_t>(b & ~mask);
        pc98::pokeByte(planeSegment[p], offset, b);
    }
}

// A box of whole bytes: byte columns firstByte..lastByte, pixel rows top..bottom.
void fillBox(int firstByte, int lastByte, int top, int bottom, int colour) {
    for (int y = top; y <= bottom; ++y)
        for (int b = firstByte; b <= lastByte; ++b)
            for (int p = 0; p < 4; ++p)
                pc98::pokeByte(planeSegment[p], static_cast<uint16_t>(y * 80 + b),
                               (colour >> p & 1) ? 0xFF : 0x00);
}

// A line by Bresenham's steps.
void line(int x0, int y0, int x1, int y1, int colour) {
    const int dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const int dy = y1 > y0 ? y0 - y1 : y1 - y0;
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        plot(x0, y0, colour);
        if (x0 == x1 && y0 == y1) return;
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

void drawGraphics() {
    fillBox(2, 37, 24, 143, 1);   // blue, behind rows 2-9 on the left
    fillBox(40, 75, 24, 143, 2);  // red, on the right
    fillBox(2, 75, 200, 279, 4);  // green, behind rows 13-17
    fillBox(10, 30, 300, 370, 9); // orange
    line(16, 160, 623, 160, 7);   // white across
    line(620, 10, 620, 390, 8);   // grey down the right side
    line(330, 300, 630, 380, 6);  // yellow, slanting
    line(330, 380, 630, 300, 10); // light blue, crossing it
}

void mouse(uint16_t function) {
    pc98::Regs r;
    r.ax = function;
    pc98::callInterrupt(0x33, r);
}

void drawText() {
    pc98::conPrintf("\x1b[2J\x1b[>1h\x1b[>5h");
    pc98::conPrintf("\x1b[2;3Hvilo window test");
    pc98::conPrintf("\x1b[3;3H\x1b[31mred \x1b[32mgreen \x1b[33myellow \x1b[36mcyan "
                    "\x1b[35mmagenta \x1b[37mwhite");
    pc98::conPrintf("\x1b[5;3H\x1b[7;33m REVERSE TEXT SHOWS THE GRAPHICS THROUGH ITS STROKES "
                    "\x1b[0m");
    pc98::conPrintf("\x1b[6;3H\x1b[4;36munderlined\x1b[0m");
    pc98::conPrintf("\x1b[7;3H%s \x1b[32m%s\x1b[0m",
                    "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\x5c\x8e\xa6\x81\x46\x8a\xbf\x8e\x9a"
                    "\x82\xc6\x82\xa9\x82\xc8", // 日本語の表示：漢字とかな
                    "\xb6\xc0\xb6\xc5");        // ｶﾀｶﾅ
    pc98::conPrintf("\x1b[8;3H\x1b[30mblack text over blue\x1b[0m");
    pc98::conPrintf("\x1b[10;3Htyped:");
    pc98::conPrintf("\x1b[14;5H\x1b[7;37m%s\x1b[0m",
                    "\x94\xbd\x93\x5d\x82\xb5\x82\xbd\x93\xfa\x96\x7b\x8c\xea"); // 反転した日本語
    pc98::conPrintf("\x1b[20;3H\x1b[33mPress ESC to quit.\x1b[0m");
}

} // namespace

int programMain(int, char**) {
    setPalette();
    pc98::outPort(0xA2, 0x0D); // graphics display on
    drawGraphics();
    drawText();
    mouse(0);
    mouse(1);
    int column = 10;
    for (;;) {
        const int c = pc98::conGetch();
        if (c == 0x1B) break;
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (lead) {
            // A double-byte character arrives as its two bytes in a row.
            const int trail = pc98::conGetch();
            if (column <= 77) pc98::conPrintf("\x1b[10;%dH%c%c", column, c, trail);
            column += 2;
        } else if (c >= 0x20 && c <= 0x7E && column <= 78) {
            pc98::conPrintf("\x1b[10;%dH%c", column, c);
            ++column;
        }
    }
    pc98::exitProcess(0);
}
