// The LIO graphics BIOS in ROM at F990h: its entry table, its state (view port, colours, screen
// settings) and the functions GINIT, GSCREEN, GVIEW, GCOLOR1, GCLS and GLINE. The other functions
// have entries that only note in the trace that they are not provided. Drawing goes to the
// access page and is clipped to the view port.
#include "pc98/lio.h"

#include "pc98/memory.h"
#include "pc98/pace.h"
#include "pc98/pc98.h"
#include "pc98/raster.h"
#include "pc98/trace.h"
#include "pc98/video.h"

#include <algorithm>

namespace pc98::lio {
namespace {

constexpr uint16_t entryTable = 0x0006; // four bytes (offset, segment) per function A0h-AFh
constexpr uint16_t gcopySlot = 0x0046;  // GCOPY's entry after the table
constexpr uint16_t firstEntry = 0x0100; // the functions' code, 10h bytes apart
constexpr uint16_t gcopyEntry = 0x0200;
constexpr int functionCount = 16;

constexpr raster::Rect wholeScreen{0, 0, 639, 399};

struct State {
    raster::Rect view;
    uint8_t background, border, foreground, paletteMode;
    uint8_t screenMode, screenSwitch, activePage, displayPage;
};
PC98_STATE State state;

void resetState() {
    state.view = wholeScreen;
    state.background = 0;
    state.border = 0;
    state.foreground = 7;
    state.paletteMode = 2;
}

// The parameter block at DS:BX, read in place: GLINE's is the longest, 18 bytes. A block that
// does not lie in one piece of memory (it wraps its segment or reaches VRAM) is first copied byte
// by byte as the ROM would read it. The program's blocks lie in plain memory: they are found
// without a call.
constexpr int blockSize = 18;
struct Block {
    const uint8_t* bytes;
    uint8_t copy[blockSize];

    uint8_t byte(int offset) const { return bytes[offset]; }
    uint16_t word(int offset) const {
        return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
    }
    int integer(int offset) const { return static_cast<int16_t>(word(offset)); }
};

void readBlock(const Regs& r, Block& b) {
    if (r.bx <= 0x10000 - blockSize) {
        b.bytes = memory::plainBytes(r.ds, r.bx, blockSize);
        if (!b.bytes) b.bytes = farPointer(r.ds, r.bx, blockSize);
        if (b.bytes) return;
    }
    for (int i = 0; i < blockSize; ++i) b.copy[i] = peekByte(r.ds, static_cast<uint16_t>(r.bx + i));
    b.bytes = b.copy;
}

void succeed(Regs& r) {
    setLow(r.ax, 0);
}

// A colour byte of a block: FFh stands for the foreground colour.
int colourOf(uint8_t value) {
    return value == 0xFF ? state.foreground & 0x0F : value & 0x0F;
}

// What a plot callback draws with: the page, the colour, and for styled lines and boxes the
// line style and the path whose steps it counts.
struct Pen {
    video::Page* page;
    int colour;
    uint16_t style;
    int x1, y1;           // a styled line's first end point
    raster::Rect outline; // a styled box
};

void plotSolid(int x, int y, void* ctx) {
    Pen* pen = static_cast<Pen*>(ctx);
    video::setPixel(*pen->page, x, y, pen->colour);
}

// Styled lines and boxes draw the steps whose style bit is set and leave the others as they are.
void plotStyledLine(int x, int y, void* ctx) {
    Pen* pen = static_cast<Pen*>(ctx);
    if (raster::styleBit(pen->style, raster::lineStep(pen->x1, pen->y1, x, y)))
        video::setPixel(*pen->page, x, y, pen->colour);
}

void plotStyledBox(int x, int y, void* ctx) {
    Pen* pen = static_cast<Pen*>(ctx);
    if (raster::styleBit(pen->style, raster::boxStep(pen->outline, x, y)))
        video::setPixel(*pen->page, x, y, pen->colour);
}

Pen solidPen(int colour) {
    return Pen{&video::accessPage(), colour, 0xFFFF, 0, 0, {}};
}

// A solid line on the access page, clipped to the view port, written without a call a pixel.
// Returns the pixels drawn.
int64_t solidLine(int x1, int y1, int x2, int y2, int colour) {
    raster::LineWalk walk;
    if (!raster::startLine(x1, y1, x2, y2, state.view, walk)) return 0;
    return video::drawLine(video::accessPage(), walk, colour);
}

// What a call costs: its entry, and the pixels of lines and outlines and of fills it drew.
void chargeCall(int64_t linePixels, int64_t fillPixels) {
    pace::charge(pace::costs.lioCall +
                 static_cast<uint64_t>(linePixels) * pace::costs.lioLinePixel +
                 static_cast<uint64_t>(fillPixels) * pace::costs.lioFillPixel);
}

// A box filled with one colour, clipped: the pixels raster::fillBox would plot, written a row's
// bytes at once (GCLS fills the whole screen).
int64_t fillSolid(int x1, int y1, int x2, int y2, const raster::Rect& clip, int colour) {
    raster::Rect r;
    if (!raster::clipBox(x1, y1, x2, y2, clip, r)) return 0;
    video::fillBox(video::accessPage(), r.x1, r.y1, r.x2, r.y2, colour);
    return static_cast<int64_t>(r.y2 - r.y1 + 1) * (r.x2 - r.x1 + 1);
}

int64_t fillRect(const raster::Rect& r, int colour) {
    return fillSolid(r.x1, r.y1, r.x2, r.y2, wholeScreen, colour);
}

int clampTo(int v, int lo, int hi) {
    return std::min(std::max(v, lo), hi);
}

void ginit(Regs& r) {
    trace::line("LIO GINIT");
    chargeCall(0, 0);
    resetState();
    succeed(r);
}

// Records the screen settings; the 640 x 400 16-colour screen and page 0 shown stay as they are.
void gscreen(Regs& r) {
    Block b;
    readBlock(r, b);
    state.screenMode = b.byte(0);
    state.screenSwitch = b.byte(1);
    state.activePage = b.byte(2);
    state.displayPage = b.byte(3);
    chargeCall(0, 0);
    trace::line("LIO GSCREEN %u %u %u %u", state.screenMode, state.screenSwitch, state.activePage,
                state.displayPage);
    succeed(r);
}

// Sets the view port, its corners clamped into the screen. An area colour fills it and a border
// colour draws its outline on the view port's own edge pixels.
void gview(Regs& r) {
    Block b;
    readBlock(r, b);
    int x1 = b.integer(0), y1 = b.integer(2), x2 = b.integer(4), y2 = b.integer(6);
    uint8_t area = b.byte(8), border = b.byte(9);
    trace::line("LIO GVIEW %d,%d %d,%d area %X border %X", x1, y1, x2, y2, area, border);
    raster::Rect v = raster::normalised(x1, y1, x2, y2);
    v.x1 = clampTo(v.x1, wholeScreen.x1, wholeScreen.x2);
    v.x2 = clampTo(v.x2, wholeScreen.x1, wholeScreen.x2);
    v.y1 = clampTo(v.y1, wholeScreen.y1, wholeScreen.y2);
    v.y2 = clampTo(v.y2, wholeScreen.y1, wholeScreen.y2);
    state.view = v;
    int64_t filled = 0, outlined = 0;
    if (area != 0xFF) filled = fillRect(v, area & 0x0F);
    if (border != 0xFF) {
        Pen pen = solidPen(border & 0x0F);
        outlined = raster::box(v.x1, v.y1, v.x2, v.y2, wholeScreen, plotSolid, &pen);
    }
    chargeCall(outlined, filled);
    succeed(r);
}

void gcolor1(Regs& r) {
    Block b;
    readBlock(r, b);
    uint8_t background = b.byte(1), border = b.byte(2);
    uint8_t foreground = b.byte(3), mode = b.byte(4);
    trace::line("LIO GCOLOR1 bg %X border %X fg %X mode %X", background, border, foreground, mode);
    if (background != 0xFF) state.background = background;
    if (border != 0xFF) state.border = border;
    if (foreground != 0xFF) state.foreground = foreground;
    if (mode != 0xFF) state.paletteMode = mode;
    chargeCall(0, 0);
    succeed(r);
}

void gcls(Regs& r) {
    trace::line("LIO GCLS");
    chargeCall(0, fillRect(state.view, state.background & 0x0F));
    succeed(r);
}

// GLINE in general: every kind, with its trace line.
[[gnu::noinline]] void glineAnyKind(Regs& r, const Block& b) {
    int x1 = b.integer(0), y1 = b.integer(2), x2 = b.integer(4), y2 = b.integer(6);
    uint8_t colour = b.byte(8), kind = b.byte(9), styleSwitch = b.byte(10);
    uint16_t style = b.word(11);
    uint8_t fill = b.byte(13);
    uint16_t tileOffset = b.word(14), tileSegment = b.word(16);
    trace::line("LIO GLINE %d,%d %d,%d colour %X kind %u,%u style %04X fill %X tile %04X:%04X", x1,
                y1, x2, y2, colour, kind, styleSwitch, style, fill, tileSegment, tileOffset);

    Pen pen = solidPen(colourOf(colour));
    pen.style = style;
    pen.x1 = x1;
    pen.y1 = y1;
    const raster::Rect& clip = state.view;
    bool styled = styleSwitch == 1;
    int64_t lined = 0, filled = 0;
    switch (kind) {
    case 0:
        lined = styled ? raster::line(x1, y1, x2, y2, clip, plotStyledLine, &pen)
                       : solidLine(x1, y1, x2, y2, pen.colour);
        break;
    case 1:
        pen.outline = raster::normalised(x1, y1, x2, y2);
        lined = raster::box(x1, y1, x2, y2, clip, styled ? plotStyledBox : plotSolid, &pen);
        break;
    case 2:
        if (styled) {
            filled = fillSolid(x1, y1, x2, y2, clip, colourOf(fill));
            lined = raster::box(x1, y1, x2, y2, clip, plotSolid, &pen);
        } else {
            filled = fillSolid(x1, y1, x2, y2, clip, pen.colour);
        }
        break;
    default: break;
    }
    chargeCall(lined, filled);
    succeed(r);
}

// A line (draw code 0), box outline (1) or filled box (2). Style switch 1 draws lines and
// outlines with the line style and fills a box with the fill colour inside an outline in the
// line colour. Style switch 2 would fill with a tile pattern; the tile is not rendered, the box
// is filled with the line colour. A solid line with no trace to write, the call that growing
// hairs make by the hundred thousand, goes straight to the line routine.
void gline(Regs& r) {
    Block b;
    readBlock(r, b);
    if (trace::enabled() || b.byte(9) != 0 || b.byte(10) == 1) return glineAnyKind(r, b);
    chargeCall(
        solidLine(b.integer(0), b.integer(2), b.integer(4), b.integer(6), colourOf(b.byte(8))), 0);
    succeed(r);
}

const char* const functionNames[functionCount] = {
    "GINIT",   "GSCREEN", "GVIEW",   "GCOLOR1", "GCOLOR2", "GCLS",  "GPSET", "GLINE",
    "GCIRCLE", "GPAINT1", "GPAINT2", "GGET",    "GPUT1",   "GPUT2", "GROLL", "GPOINT2",
};
const char* const routineNames[functionCount] = {
    "LIO GINIT", "LIO GSCREEN", "LIO GVIEW",   "LIO GCOLOR1", "LIO GCOLOR2", "LIO GCLS",
    "LIO GPSET", "LIO GLINE",   "LIO GCIRCLE", "LIO GPAINT1", "LIO GPAINT2", "LIO GGET",
    "LIO GPUT1", "LIO GPUT2",   "LIO GROLL",   "LIO GPOINT2",
};

// The entry of a function this ROM does not provide.
template <int index> void notProvided(Regs& r) {
    if constexpr (index < functionCount)
        trace::line("LIO %s not provided", functionNames[index]);
    else
        trace::line("LIO GCOPY not provided");
    succeed(r);
}

// The routines in vector order, A0h to AFh.
const memory::Routine routines[functionCount] = {
    ginit,           gscreen,         gview,
    gcolor1,         notProvided<4>,  gcls,
    notProvided<6>,  gline,           notProvided<8>,
    notProvided<9>,  notProvided<10>, notProvided<11>,
    notProvided<12>, notProvided<13>, notProvided<14>,
    notProvided<15>,
};

void writeSlot(uint16_t slot, uint16_t entry) {
    pokeWord(memory::lioSegment, slot, entry);
    pokeWord(memory::lioSegment, static_cast<uint16_t>(slot + 2), memory::lioSegment);
}

} // namespace

void installRom() {
    resetState();
    state.screenMode = 3;
    state.screenSwitch = 0;
    state.activePage = 0;
    state.displayPage = 0;
    for (int i = 0; i < functionCount; ++i) {
        uint16_t entry = static_cast<uint16_t>(firstEntry + 0x10 * i);
        writeSlot(static_cast<uint16_t>(entryTable + 4 * i), entry);
        memory::bindRoutine({memory::lioSegment, entry}, routines[i], routineNames[i]);
    }
    writeSlot(gcopySlot, gcopyEntry);
    memory::bindRoutine({memory::lioSegment, gcopyEntry}, notProvided<functionCount>, "LIO GCOPY");
}

} // namespace pc98::lio
