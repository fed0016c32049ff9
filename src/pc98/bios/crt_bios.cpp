// The CRT BIOS (INT 18h), as far as the graphics display controller's line drawing goes.
// Function 47h draws a line or a box outline on the access page, clipped to the screen. A 16-bit
// line pattern repeats along the path, bit 15 first. CX chooses what a set pattern bit does to
// its pixel:
//   A000h complement: inverts the pixel in all four planes,
//   8000h set:        colour 15 (every plane set),
//   9000h clear:      colour 0 (every plane cleared).
// Pattern bits that are clear leave their pixels alone. Every pixel of the path is visited once,
// so a complemented line or box drawn twice leaves the page as it was. Other functions and
// other modes are noted in the trace and do nothing.
#include "pc98/crt_bios.h"

#include "pc98/pace.h"
#include "pc98/raster.h"
#include "pc98/trace.h"
#include "pc98/video.h"

namespace pc98::crt {
namespace {

constexpr raster::Rect screen{0, 0, 639, 399};

// Offsets in the 74-byte drawing block at DS:BX. Byte 2, the plane select (the program sends 1),
// is not read: every mode acts on all four planes.
constexpr int startX = 8, startY = 10, endX = 22, endY = 24, patternWord = 32, shapeByte = 40;
constexpr uint8_t shapeLine = 1, shapeBox = 2;

enum class Mode { Complement, Set, Clear };

struct Pen {
    video::Page* page;
    Mode mode;
    uint16_t pattern;
    bool box;
    int x1, y1;           // the line's first end point
    raster::Rect outline; // the box
};

void plot(int x, int y, void* ctx) {
    Pen* pen = static_cast<Pen*>(ctx);
    int64_t step =
        pen->box ? raster::boxStep(pen->outline, x, y) : raster::lineStep(pen->x1, pen->y1, x, y);
    if (!raster::styleBit(pen->pattern, step)) return;
    switch (pen->mode) {
    case Mode::Complement: video::complementPixel(*pen->page, x, y); break;
    case Mode::Set: video::setPixel(*pen->page, x, y, 15); break;
    case Mode::Clear: video::setPixel(*pen->page, x, y, 0); break;
    }
}

bool modeOf(uint16_t cx, Mode& mode) {
    switch (cx) {
    case 0xA000: mode = Mode::Complement; return true;
    case 0x8000: mode = Mode::Set; return true;
    case 0x9000: mode = Mode::Clear; return true;
    default: return false;
    }
}

int blockInt(const Regs& r, int offset) {
    return static_cast<int16_t>(peekWord(r.ds, static_cast<uint16_t>(r.bx + offset)));
}

void drawLine(Regs& r) {
    int x1 = blockInt(r, startX), y1 = blockInt(r, startY);
    int x2 = blockInt(r, endX), y2 = blockInt(r, endY);
    uint16_t pattern = peekWord(r.ds, static_cast<uint16_t>(r.bx + patternWord));
    uint8_t shape = peekByte(r.ds, static_cast<uint16_t>(r.bx + shapeByte));
    const char* shapeName = shape == shapeLine ? "line" : shape == shapeBox ? "box" : "shape";
    trace::line("CRT LINE %d,%d %d,%d pattern %04X mode %04X %s", x1, y1, x2, y2, pattern, r.cx,
                shapeName);

    Mode mode;
    if (!modeOf(r.cx, mode)) {
        trace::line("CRT LINE mode %04X not provided", r.cx);
        return;
    }
    Pen pen{};
    pen.page = &video::accessPage();
    pen.mode = mode;
    pen.pattern = pattern;
    pen.box = shape == shapeBox;
    pen.x1 = x1;
    pen.y1 = y1;
    pen.outline = raster::normalised(x1, y1, x2, y2);
    int64_t pixels = 0;
    if (shape == shapeLine)
        pixels = raster::line(x1, y1, x2, y2, screen, plot, &pen);
    else if (shape == shapeBox)
        pixels = raster::box(x1, y1, x2, y2, screen, plot, &pen);
    else
        trace::line("CRT LINE shape %u not provided", shape);
    // The GDC walks every pixel of the figure, whether the pattern draws it or not.
    pace::charge(pace::costs.gdcCall + static_cast<uint64_t>(pixels) * pace::costs.gdcPixel);
}

} // namespace

void service(Regs& regs) {
    if (high(regs.ax) == 0x47)
        drawLine(regs);
    else
        trace::line("CRT function %02X not provided", high(regs.ax));
}

} // namespace pc98::crt
