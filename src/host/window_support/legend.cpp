// The legend's lines and their picture:
// - the row, translated through the message table, with the host's keys that apply to it;
// - wrapped at blanks, before a " · " when the line has one, the separator left out;
// - the host's notes (what happened, what goes on), or on a first run the tip, added;
// - each character, drawn with the legend's font.
#include "host/window_support/legend.h"

#include "host/run/messages.h"
#include "host/window_support/legend_font.h"

namespace host {
namespace {

// The code points of a UTF-8 text. A byte that begins no character stands for U+FFFD.
std::vector<uint32_t> codePoints(const std::string& utf8) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        uint32_t code = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 7;
        bool valid = length > 0 && i + length <= utf8.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto c = static_cast<unsigned char>(utf8[i + k]);
            valid = (c >> 6) == 2;
            code = code << 6 | (c & 0x3F);
        }
        out.push_back(valid ? code : 0xFFFD);
        i += valid ? length : 1;
    }
    return out;
}

int cellsOf(uint32_t code) {
    return legendGlyph(code).width == 16 ? 2 : 1;
}

bool separatorAt(const std::string& text, size_t at) {
    return text.compare(at, 2, "\xC2\xB7") == 0;
}

// A line without the blanks and the separators ("·") at its end, or at its start.
std::string trimmedLine(std::string line, bool atEnd) {
    for (;;) {
        if (line.empty()) return line;
        if (atEnd && line.back() == ' ')
            line.pop_back();
        else if (atEnd && line.size() >= 2 && separatorAt(line, line.size() - 2))
            line.resize(line.size() - 2);
        else if (!atEnd && line.front() == ' ')
            line.erase(0, 1);
        else if (!atEnd && separatorAt(line, 0))
            line.erase(0, 2);
        else
            return line;
    }
}

// The text cut into lines of at most legendColumns cells, at blanks. A line ends:
// 1. before the last " · " that fits, when there is one;
// 2. else at the last blank that fits;
// 3. else (one long word) where it fills.
// No line ends or begins with the separator it was cut at.
std::vector<std::string> wrapped(const std::string& text) {
    std::vector<std::string> lines;
    std::string rest = trimmedLine(trimmedLine(text, true), false);
    while (!rest.empty()) {
        if (legendCells(rest) <= legendColumns) {
            lines.push_back(rest);
            break;
        }
        size_t lastBlank = std::string::npos, beforeDot = std::string::npos, fill = 0;
        int cells = 0;
        for (size_t i = 0; i < rest.size();) {
            const auto b = static_cast<unsigned char>(rest[i]);
            size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
            if (i + length > rest.size()) length = 1;
            const std::vector<uint32_t> one = codePoints(rest.substr(i, length));
            cells += cellsOf(one.empty() ? 0xFFFD : one[0]);
            if (cells > legendColumns) break;
            if (rest[i] == ' ') {
                lastBlank = i;
                if (separatorAt(rest, i + 1)) beforeDot = i;
            }
            i += length;
            fill = i;
        }
        const size_t cut = beforeDot != std::string::npos   ? beforeDot
                           : lastBlank != std::string::npos ? lastBlank
                                                            : fill;
        lines.push_back(trimmedLine(rest.substr(0, cut), true));
        rest = trimmedLine(rest.substr(cut), false);
    }
    return lines;
}

} // namespace

int legendCells(const std::string& utf8) {
    int cells = 0;
    for (uint32_t code : codePoints(utf8)) cells += cellsOf(code);
    return cells;
}

Legend legendFor(const std::string& row25, bool nothingTyped, const std::vector<std::string>& notes,
                 const std::string& hostKeys) {
    Translation t;
    const bool known = translate(row25, t);
    Legend legend;
    std::vector<std::string>& lines = legend.lines;
    if (known && !hostKeys.empty()) {
        const std::string& keys = t.entry->keys;
        t.line = joinedKeys(t.english, keys.empty() ? hostKeys : hostKeys + " · " + keys);
    }
    lines = wrapped(known ? t.line : collapseBlanks(row25));
    std::vector<std::string> added;
    for (const std::string& note : notes)
        for (const std::string& line : wrapped(note)) added.push_back(line);
    const bool firstRun = added.empty() && hostKeys.empty() && known && t.entry->kind == "menu" &&
                          nothingTyped && t.count.find_first_not_of('0') == std::string::npos;
    if (firstRun) added = wrapped(legendLine("tip"));
    if (static_cast<int>(added.size()) > legendLineCount - 1) added.resize(legendLineCount - 1);
    const int room = legendLineCount - static_cast<int>(added.size());
    if (static_cast<int>(lines.size()) > room) lines.resize(room);
    if (!added.empty()) legend.tipLine = static_cast<int>(lines.size());
    lines.insert(lines.end(), added.begin(), added.end());
    return legend;
}

void drawLegend(const Legend& legend, uint32_t* pixels) {
    for (int i = 0; i < legendWidth * legendHeight; ++i) pixels[i] = legendBackground;
    const std::vector<std::string>& lines = legend.lines;
    for (size_t n = 0; n < lines.size() && n < static_cast<size_t>(legendLineCount); ++n) {
        const bool isTip = legend.tipLine >= 0 && static_cast<int>(n) >= legend.tipLine;
        const uint32_t ink = isTip ? legendTipInk : legendInk;
        int x0 = 0;
        for (uint32_t code : codePoints(lines[n])) {
            const LegendGlyph g = legendGlyph(code);
            if (x0 + g.width > legendWidth) break;
            for (int y = 0; y < legendLineHeight; ++y)
                for (int x = 0; x < g.width; ++x)
                    if (g.lit(x, y))
                        pixels[(static_cast<int>(n) * legendLineHeight + y) * legendWidth + x0 +
                               x] = ink;
            x0 += g.width;
        }
    }
}

} // namespace host
