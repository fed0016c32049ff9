// The palette editor on row 25:
//
// | part                    | columns                                                             |
// |-------------------------|---------------------------------------------------------------------|
// | the entry number        | 10                                                                  |
// | its swatch              | under 14 and 15: a box filled with the entry's colour, x 104 to 119 |
// | the labels 赤: 緑: 青:  | 19, 29 and 39, each in its colour                                   |
// | level k                 | 10k + 24                                                            |
// | the brackets of field f | 10f + 12 and 10f + 16, blinking                                     |
//
// Field 0 is the entry number; fields 1 to 3 are the levels.
#include "dialogs/palette_editor.h"

#include "console/escape_sequences.h"
#include "console/key_codes.h"
#include "console/message_line.h"
#include "console/sjis_text.h"
#include "console/text_attribute.h"
#include "pc98/dos_crt.h"
#include "picture/palette.h"
#include "platform/display.h"

namespace {

constexpr int fields = 4; // the entry number, red, green, blue
constexpr int levels = 16;
constexpr int entryColumn = 10;
constexpr int swatchLeft = 104, swatchRight = 119;

int8_t& level(PaletteEntry& entry, int component) {
    return component == 0 ? entry.red : component == 1 ? entry.green : entry.blue;
}

// Up by one (step 1) or down by one (step -1), 15 and 0 wrapping to each other.
int wrapped(int value, int step) {
    return (value + levels + step) % levels;
}

void writeLabel(int column, int attribute, const char* label) {
    moveCursor(messageRow, column);
    setTextAttribute(attribute);
    pc98::conPrintf("%s", label);
}

} // namespace

void editPalette() {
    clearMessageLine();
    pc98::conPrintf("%s", "パレット:"_sj);
    writeLabel(19, attrRed, "赤:"_sj);
    writeLabel(29, attrGreen, "緑:"_sj);
    writeLabel(39, attrBlue, "青:"_sj);
    setTextAttribute(attrWhite);

    int entry = 0;
    int field = 0;
    int key = 0;
    do {
        PaletteEntry& colour = workingPalette.entry[entry];
        moveCursor(messageRow, entryColumn);
        pc98::conPrintf("%2d", entry);
        drawSwatch(swatchLeft, swatchRight, entry);
        for (int k = 0; k < 3; ++k) {
            moveCursor(messageRow, 10 * k + 24);
            pc98::conPrintf("%2d", level(colour, k));
        }
        setTextAttribute(attrBlinkingWhite);
        moveCursor(messageRow, 10 * field + 12);
        pc98::conPrintf("%s", "［"_sj);
        moveCursor(messageRow, 10 * field + 16);
        pc98::conPrintf("%s", "］"_sj);
        setTextAttribute(attrWhite);

        key = pc98::conGetch();

        moveCursor(messageRow, 10 * field + 12);
        pc98::conPrintf("  ");
        moveCursor(messageRow, 10 * field + 16);
        pc98::conPrintf("  ");
        const int step = key == keyUp ? 1 : key == keyDown ? -1 : 0;
        if (key == keyRight) field = (field + fields + 1) % fields;
        if (key == keyLeft) field = (field + fields - 1) % fields;
        if (step != 0 && field == 0) entry = wrapped(entry, step);
        if (step != 0 && field != 0) {
            int8_t& changed = level(colour, field - 1);
            changed = static_cast<int8_t>(wrapped(changed, step));
        }

        waitVsync();
        const PaletteEntry& shown = workingPalette.entry[entry];
        setPaletteRegister(entry, shown.red, shown.green, shown.blue);
    } while (key != keyEsc && key != keyReturn);
}
