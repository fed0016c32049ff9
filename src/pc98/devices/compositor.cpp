// The monitor's picture. Graphics page 0 goes through the analog palette. The text screen lies
// over it with its attributes, then the block cursor and the mouse driver's pointer. Also the
// text screen's lines for the terminal after the run.
#include "pc98/font.h"
#include "pc98/machine.h"
#include "pc98/text_screen.h"
#include "pc98/video.h"

#include <cstring>

namespace pc98 {
namespace {

constexpr int cellWidth = 8;
constexpr int cellHeight = 16;

// spread[b] has byte j = bit (7 - j) of b. So one plane byte becomes eight one-bit pixel values,
// and the four planes of eight pixels combine with three shifts and ORs.
struct SpreadTable {
    uint64_t value[256];
};

constexpr SpreadTable makeSpreadTable() {
    SpreadTable t{};
    for (int b = 0; b < 256; ++b) {
        uint64_t v = 0;
        for (int j = 0; j < 8; ++j)
            if (b & (0x80 >> j)) v |= uint64_t{1} << (8 * j);
        t.value[b] = v;
    }
    return t;
}

constexpr SpreadTable spread = makeSpreadTable();

// The graphics as last decoded, with what they were decoded from. A program that waits for a
// key leaves VRAM as it is. A growing hair changes a few bytes of it. So only the stretches of
// eight bytes written since (video::written) are compared with the ones decoded. Those that
// differ are decoded again. Outside them, page 0 holds what `planes` holds, whenever the display
// was on at the last decoding.
struct GraphicsLayer {
    bool valid = false;
    bool displayOn = false;
    uint32_t colours[16] = {};
    uint8_t planes[video::planes][video::planeBytes] = {};
    uint32_t pixels[screenWidth * screenHeight] = {};
};

GraphicsLayer layer;
uint64_t composed = 0;

// What the frame composeNewFrame returned last was composed from, beside the layer's graphics.
struct Presented {
    bool valid = false;
    uint64_t composed = 0;  // the count of frames composed just after it
    uint64_t touches = 0;   // video::touchGeneration then: the text screen and the pointer
    ComposeOptions options; // its phases
    bool pointerShown = false;
    int pointerX = 0, pointerY = 0;
};

Presented presented;

// Decodes plane bytes [begin, end) into their eight pixels each.
void decodeBytes(const video::Page& page, const uint32_t colours[16], int begin, int end,
                 uint32_t* pixels) {
    const uint8_t* blue = page.plane[0];
    const uint8_t* red = page.plane[1];
    const uint8_t* green = page.plane[2];
    const uint8_t* extra = page.plane[3];
    for (int offset = begin; offset < end; ++offset) {
        const uint64_t indices = spread.value[blue[offset]] | spread.value[red[offset]] << 1 |
                                 spread.value[green[offset]] << 2 |
                                 spread.value[extra[offset]] << 3;
        uint32_t* out = pixels + offset * 8;
        for (int j = 0; j < 8; ++j) out[j] = colours[(indices >> (8 * j)) & 0x0F];
    }
}

constexpr int stretch = video::stretchBytes; // bytes compared at once; a row holds ten

bool stretchChanged(const video::Page& page, int offset) {
    for (int p = 0; p < video::planes; ++p) {
        uint64_t now = 0, before = 0;
        std::memcpy(&now, page.plane[p] + offset, stretch);
        std::memcpy(&before, layer.planes[p] + offset, stretch);
        if (now != before) return true;
    }
    return false;
}

// The walk over the bytes of page 0 written since the layer was last brought up to date. Each
// stretch written that differs from the layer's is decoded again with `colours`. When `colours`
// is null, the walk only looks, and stops at the first. Returns whether any differed.
bool walkWritten(const uint32_t* colours) {
    const video::WrittenStretches& w = video::written();
    const video::Page& page = video::page(0);
    bool differed = false;
    for (int row = 0; row < video::rowsPerPlane; ++row) {
        uint64_t marks[2];
        std::memcpy(marks, w.rows[row], sizeof marks);
        if ((marks[0] | marks[1]) == 0) continue;
        for (int s = 0; s < video::stretchesPerRow; ++s) {
            if (!w.rows[row][s]) continue;
            const int offset = row * video::bytesPerRow + s * stretch;
            if (!stretchChanged(page, offset)) continue;
            if (!colours) return true;
            differed = true;
            for (int p = 0; p < video::planes; ++p)
                std::memcpy(layer.planes[p] + offset, page.plane[p] + offset, stretch);
            decodeBytes(page, colours, offset, offset + stretch, layer.pixels);
        }
    }
    return differed;
}

void currentColours(uint32_t colours[16]) {
    for (int i = 0; i < 16; ++i) colours[i] = video::paletteColour(i);
}

void composeGraphics(uint32_t* pixels) {
    const bool on = video::displayOn();
    uint32_t colours[16];
    currentColours(colours);
    const video::Page& page = video::page(0);
    if (!layer.valid || layer.displayOn != on ||
        std::memcmp(layer.colours, colours, sizeof colours) != 0) {
        layer.valid = true;
        layer.displayOn = on;
        std::memcpy(layer.colours, colours, sizeof colours);
        std::memcpy(layer.planes, page.plane, sizeof layer.planes);
        if (on)
            decodeBytes(page, colours, 0, video::planeBytes, layer.pixels);
        else
            std::memset(layer.pixels, 0, sizeof layer.pixels);
        video::clearWritten();
    } else if (on) {
        walkWritten(colours);
        video::clearWritten();
    }
    std::memcpy(pixels, layer.pixels, sizeof layer.pixels);
}

// Whether the graphics would be composed as the layer holds them. The display switch and colours
// must be the same. The bytes written since must equal the layer's; then they are forgotten.
bool graphicsAsLayer() {
    if (!layer.valid || layer.displayOn != video::displayOn()) return false;
    if (!layer.displayOn) return true; // black whatever the planes and the palette hold
    uint32_t colours[16];
    currentColours(colours);
    if (std::memcmp(layer.colours, colours, sizeof colours) != 0) return false;
    if (walkWritten(nullptr)) return false;
    video::clearWritten();
    return true;
}

// Attribute bits 5-7 (blue, red, green) as a full-intensity colour.
uint32_t textColour(uint8_t attribute) {
    uint32_t c = 0;
    if (attribute & 0x20) c |= 0x0000FF;
    if (attribute & 0x40) c |= 0xFF0000;
    if (attribute & 0x80) c |= 0x00FF00;
    return c;
}

constexpr uint8_t blankRows[cellHeight] = {};

// The 16 pattern rows of a cell, before its attributes.
void cellGlyph(const text::Cell& cell, uint8_t rows[cellHeight]) {
    if (cell.part == text::Part::Single) {
        std::memcpy(rows, font::halfWidth(static_cast<uint8_t>(cell.code)), cellHeight);
        return;
    }
    const uint8_t* glyph = font::fullWidth(cell.code);
    const int half = cell.part == text::Part::Left ? 0 : 1;
    for (int r = 0; r < cellHeight; ++r) rows[r] = glyph ? glyph[2 * r + half] : 0;
}

// Draws one cell at its place. The underline and the vertical line join the glyph's pattern
// before reverse inverts it: the text hardware forms the pattern first. Lit pattern pixels cover
// the graphics; the others leave them showing.
void composeCell(uint32_t* pixels, const text::Cell& cell, int row, int column,
                 const ComposeOptions& options) {
    const uint8_t attribute = cell.attribute;
    if (!(attribute & text::attrVisible)) return;
    if ((attribute & text::attrBlink) && !options.blinkShown) return;
    uint8_t rows[cellHeight];
    cellGlyph(cell, rows);
    if (attribute & text::attrUnderline) rows[cellHeight - 1] = 0xFF;
    if (attribute & text::attrVerticalLine)
        for (uint8_t& r : rows) r |= 0x80;
    const uint8_t invert = (attribute & text::attrReverse) ? 0xFF : 0x00;
    if (!invert && std::memcmp(rows, blankRows, cellHeight) == 0) return; // spaces, mostly
    const uint32_t colour = textColour(attribute);
    uint32_t* origin = pixels + (row - 1) * cellHeight * screenWidth + (column - 1) * cellWidth;
    for (int r = 0; r < cellHeight; ++r) {
        const uint8_t pattern = rows[r] ^ invert;
        uint32_t* out = origin + r * screenWidth;
        for (int x = 0; x < cellWidth; ++x)
            if (pattern & (0x80 >> x)) out[x] = colour;
    }
}

void composeText(uint32_t* pixels, const ComposeOptions& options) {
    for (int row = 1; row <= text::rows; ++row) {
        if (row == text::rows && text::functionKeyLineShown()) {
            text::Cell line[text::columns];
            text::functionKeyLine(line);
            for (int column = 1; column <= text::columns; ++column)
                composeCell(pixels, line[column - 1], row, column, options);
            continue;
        }
        for (int column = 1; column <= text::columns; ++column)
            composeCell(pixels, text::cell(row, column), row, column, options);
    }
}

void composeCursor(uint32_t* pixels) {
    const int row = text::cursorRow();
    const int column = text::cursorColumn();
    if (row < 1 || row > text::rows || column < 1 || column > text::columns) return;
    uint32_t* origin = pixels + (row - 1) * cellHeight * screenWidth + (column - 1) * cellWidth;
    for (int r = 0; r < cellHeight; ++r)
        for (int x = 0; x < cellWidth; ++x) origin[r * screenWidth + x] ^= 0xFFFFFF;
}

// The pointer, tip at the top left: '#' black outline, 'o' white, '.' transparent.
constexpr int arrowWidth = 11;
constexpr int arrowHeight = 18;
constexpr const char* arrow[arrowHeight] = {
    "#..........", //
    "##.........", //
    "#o#........", //
    "#oo#.......", //
    "#ooo#......", //
    "#oooo#.....", //
    "#ooooo#....", //
    "#oooooo#...", //
    "#ooooooo#..", //
    "#oooooooo#.", //
    "#ooooooooo#", //
    "#oooooo####", //
    "#ooo#oo#...", //
    "#oo#.#oo#..", //
    "#o#..#oo#..", //
    "##....#oo#.", //
    "......#oo#.", //
    ".......##..", //
};

void composePointer(uint32_t* pixels, int tipX, int tipY) {
    for (int r = 0; r < arrowHeight; ++r) {
        const int y = tipY + r;
        if (y < 0 || y >= screenHeight) continue;
        for (int c = 0; c < arrowWidth; ++c) {
            const int x = tipX + c;
            if (x < 0 || x >= screenWidth) continue;
            const char p = arrow[r][c];
            if (p == '#') pixels[y * screenWidth + x] = 0x000000;
            if (p == 'o') pixels[y * screenWidth + x] = 0xFFFFFF;
        }
    }
}

// A cell as the terminal shows it: a space where the screen shows no character.
bool blankCell(const text::Cell& cell) {
    if (!(cell.attribute & text::attrVisible)) return true;
    return cell.part == text::Part::Single && (cell.code == ' ' || cell.code == 0);
}

TextLine lineOfRow(int row) {
    int last = text::columns;
    while (last >= 1 && blankCell(text::cell(row, last))) --last;
    TextLine line;
    for (int column = 1; column <= last; ++column) {
        const text::Cell& cell = text::cell(row, column);
        const auto add = [&line, &cell](uint8_t byte) {
            line.bytes.push_back(byte);
            line.attributes.push_back(cell.attribute);
        };
        if (cell.part == text::Part::Right && column > 1) {
            // A Right cell's bytes went out with the Left cell before it.
            const text::Cell& left = text::cell(row, column - 1);
            if (left.part == text::Part::Left && left.code == cell.code && !blankCell(left))
                continue;
        }
        if (blankCell(cell) || cell.part == text::Part::Right) {
            add(' ');
        } else if (cell.part == text::Part::Single) {
            add(static_cast<uint8_t>(cell.code));
        } else {
            add(static_cast<uint8_t>(cell.code >> 8));
            add(static_cast<uint8_t>(cell.code));
        }
    }
    return line;
}

} // namespace

void composeScreen(ScreenImage& image, const ComposeOptions& options) {
    ++composed;
    composeGraphics(image.pixels);
    composeText(image.pixels, options);
    if (options.cursorShown && text::cursorVisible()) composeCursor(image.pixels);
    int x = 0;
    int y = 0;
    if (options.pointer && pointerShown(x, y)) composePointer(image.pixels, x, y);
}

// The last frame presented stands when all of these hold:
//   nothing was composed since;
//   the text screen and the pointer are untouched, and the pointer is where it was;
//   the phases differ only where nothing shows them;
//   the graphics are the layer's (the one walk that looks at the bytes written since).
bool composeNewFrame(ScreenImage& image, const ComposeOptions& options) {
    int x = 0;
    int y = 0;
    const bool pointer = options.pointer && pointerShown(x, y);
    const bool phasesDiffer = options.blinkShown != presented.options.blinkShown ||
                              options.cursorShown != presented.options.cursorShown;
    if (presented.valid && presented.composed == composed &&
        presented.touches == video::touchGeneration() && pointer == presented.pointerShown &&
        (!pointer || (x == presented.pointerX && y == presented.pointerY)) &&
        !(phasesDiffer && phasesShown()) && graphicsAsLayer()) {
        presented.options = options; // phases that show nothing: the same frame
        return false;
    }
    composeScreen(image, options);
    presented = {true, composed, video::touchGeneration(), options, pointer, x, y};
    return true;
}

uint64_t framesComposed() {
    return composed;
}

std::vector<TextLine> textScreenLines() {
    std::vector<TextLine> lines;
    for (int row = 1; row <= text::rows; ++row) lines.push_back(lineOfRow(row));
    while (!lines.empty() && lines.back().bytes.empty()) lines.pop_back();
    return lines;
}

} // namespace pc98
