// The line editor:
// - a working copy, padded with spaces to the field's width at every redraw;
// - the cursor, counted in characters from 1;
// - insert or overwrite mode;
// - the keys of the program's key table.
// A double-byte character never splits. The redraw drops one that would cross the field's end
// whole. A lead byte typed takes the next key as its trail.
#include "dialogs/line_editor.h"

#include <cstring>

#include "console/cursor_query.h"
#include "console/escape_sequences.h"
#include "console/key_codes.h"
#include "console/text_chars.h"
#include "pc98/dos_crt.h"

namespace {

// The working copy holds at most a field of 80 bytes, a double-byte character typed into it and
// its NUL. The caller's text may hold up to 91 bytes before the first redraw cuts it.
constexpr int bufferSize = 92;
constexpr int lastColumn = 80;

bool isLeadByte(int key) {
    return (key >= 0x81 && key <= 0x9F) || (key >= 0xE0 && key <= 0xFC);
}

bool isOneByteCharacter(int key) {
    return (key >= 0x20 && key <= 0x7E) || (key >= 0xA1 && key <= 0xDF);
}

bool isAcceptKey(int key) {
    return key == keyUp || key == keyReturn || key == keyRollUp || key == keyDown ||
           key == keyRollDown;
}

// The new working copy: the first `keep` characters of copy, then `insert` (count bytes), then
// the text after the first `skip` characters.
void splice(char* copy, int keep, const char* insert, int count, int skip) {
    char built[bufferSize];
    const int head = bytesOfChars(copy, keep);
    const char* tail = copy + bytesOfChars(copy, skip);
    std::memcpy(built, copy, static_cast<size_t>(head));
    std::memcpy(built + head, insert, static_cast<size_t>(count));
    const size_t room = bufferSize - 1 - static_cast<size_t>(head + count);
    std::strncpy(built + head + count, tail, room);
    built[bufferSize - 1] = '\0';
    std::memcpy(copy, built, bufferSize);
}

} // namespace

int editLine(int16_t column, int16_t row, int16_t width, char* text) {
    if (column < 1) {
        int16_t unusedRow = 0;
        queryCursor(column, unusedRow);
    }
    if (row < 1) {
        int16_t unusedColumn = 0;
        queryCursor(unusedColumn, row);
    }
    if (column + width - 1 > lastColumn) width = static_cast<int16_t>(lastColumn + 1 - column);
    if (width < 0) width = 0;

    char copy[bufferSize];
    std::strncpy(copy, text, bufferSize - 1);
    copy[bufferSize - 1] = '\0';
    int cursor = 1;
    bool insert = true;
    bool redraw = true;
    int contentLength = 0;
    int charCount = 0;
    int key = 0;
    for (;;) {
        if (redraw) {
            if (static_cast<int>(std::strlen(copy)) > width)
                copyChars(copy, copy, countCharsInBytes(copy, width));
            for (int n = static_cast<int>(std::strlen(copy)); n < width; ++n) copy[n] = ' ';
            copy[width] = '\0';
            contentLength = width;
            while (contentLength > 0 && copy[contentLength - 1] == ' ') --contentLength;
            charCount = countChars(copy);
            moveCursor(row, column);
            hideCursor();
            pc98::conPrintf("%s", copy);
            showCursor();
            redraw = false;
        }
        moveCursor(row, column + bytesOfChars(copy, cursor - 1));
        key = pc98::conGetch();

        if (key == keyEsc) break;
        if (isAcceptKey(key)) {
            copy[contentLength] = '\0';
            std::strcpy(text, copy);
            break;
        }
        if (key == keyHomeClr) {
            cursor = 1;
        } else if (key == keyShiftHomeClr) {
            cursor = countCharsInBytes(copy, contentLength) + (contentLength < width ? 1 : 0);
        } else if (key == keyRight) {
            if (cursor < charCount) ++cursor;
        } else if (key == keyLeft) {
            if (cursor > 1) --cursor;
        } else if (key == keyBs || key == keyDel) {
            if (key == keyBs) {
                if (cursor <= 1) continue;
                --cursor;
            }
            splice(copy, cursor - 1, "", 0, cursor);
            redraw = true;
        } else if (key == keyIns) {
            insert = !insert;
        } else if (isOneByteCharacter(key) || isLeadByte(key)) {
            char typed[2] = {static_cast<char>(key), 0};
            int count = 1;
            if (isLeadByte(key)) {
                typed[1] = static_cast<char>(pc98::conGetch()); // the trail, whatever it is
                count = 2;
            }
            splice(copy, cursor - 1, typed, count, insert ? cursor - 1 : cursor);
            if (cursor <= charCount) ++cursor;
            redraw = true;
        }
    }
    moveCursor(row, column);
    pc98::conPrintf("%*s", contentLength, ""); // the shown text blanked
    moveCursor(row, column);
    pc98::conPrintf("%s", text);
    return key;
}
