// The legend under the window's screen. Pure, no SDL. It shows:
// - what row 25 says now, in English, with what the keys do there (from the message table);
// - the host's notes: what an F7 or F8 did, that hairs grow, how to treat a name offered again;
// - on a first run, a tip.
// It is laid out in lines of the host's own font (legend_font). It is drawn into a picture of its
// own, never into the PC-9801's screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The legend's picture at scale 1: as wide as the screen, three lines of 16 pixels.
constexpr int legendWidth = 640;
constexpr int legendLineHeight = 16;
constexpr int legendLineCount = 3;
constexpr int legendHeight = legendLineHeight * legendLineCount;
// Cells of 8 pixels in a line (a full-width character takes two).
constexpr int legendColumns = legendWidth / 8;

// The legend's lines (at most legendLineCount), and the first of the tip's or the notes' lines
// (-1: none).
struct Legend {
    std::vector<std::string> lines;
    int tipLine = -1;
    bool operator==(const Legend&) const = default;
};

// The legend for row 25 as it reads now (UTF-8). `nothingTyped` says whether the user has typed
// nothing since the start.
// - The legend is the translation of the row, wrapped to the legend's width (before a " · " where
//   it can, the separator left out).
// - `hostKeys` are the host's keys that apply to the row now (the undo keys at the menu). They
//   come after the row's English, before its keys. The row's lines that do not fit the legend
//   are left out: its keys go first.
// - When the table lacks the row, it is the row itself.
// - The notes follow, each wrapped, in the tip's colour. They take at most all lines but the
//   first; the row's lines that do not fit above them are left out.
// - Without notes and the host's keys, the menu bar of an editor that has no hair, with nothing
//   typed, adds the tip on a line of its own.
Legend legendFor(const std::string& row25, bool nothingTyped,
                 const std::vector<std::string>& notes = {}, const std::string& hostKeys = "");

// The width of a text in legend cells.
int legendCells(const std::string& utf8);

// Draws the lines into `pixels` (legendWidth x legendHeight, 0x00RRGGBB), on the legend's
// background. Each starts from the left edge of its line. The tip is in its own colour.
void drawLegend(const Legend& legend, uint32_t* pixels);

// The colours the legend uses.
constexpr uint32_t legendBackground = 0x202020;
constexpr uint32_t legendInk = 0xE8E8E8;
constexpr uint32_t legendTipInk = 0xF0D060;

} // namespace host
