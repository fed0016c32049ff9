// The hair colour chooser on row 25:
// - Swatch i is a box filled with colour i, from x = 80 + 32i to 96 + 32i. It lies in the band
//   under row 25, under text columns 4i + 11 to 4i + 13.
// - The bracket of colour n takes columns 4n + 9 to 4n + 14. Its two inner spaces stand over the
//   swatch.
#include "dialogs/hair_colour_chooser.h"

#include "console/escape_sequences.h"
#include "console/key_codes.h"
#include "console/message_line.h"
#include "console/sjis_text.h"
#include "console/text_attribute.h"
#include "hair/growth_settings.h"
#include "pc98/dos_crt.h"

namespace {

constexpr int colours = 16;
constexpr int swatchLeft = 80;
constexpr int swatchStep = 32;
constexpr int swatchWidth = 16;

int bracketColumn(int colour) {
    return 4 * colour + 9;
}

} // namespace

void chooseHairColor() {
    clearMessageLine();
    pc98::conPrintf("%s", "毛の色："_sj);
    setTextAttribute(attrBlinkingWhite);
    for (int i = 0; i < colours; ++i)
        drawSwatch(swatchLeft + swatchStep * i, swatchLeft + swatchWidth + swatchStep * i, i);
    int16_t& colour = growthSettings.hairColor;
    int key = 0;
    do {
        moveCursor(messageRow, bracketColumn(colour));
        pc98::conPrintf("%s", "［  ］"_sj);
        key = pc98::conGetch();
        moveCursor(messageRow, bracketColumn(colour));
        pc98::conPrintf("      ");
        if (key == keyLeft) colour = static_cast<int16_t>((colour + colours - 1) % colours);
        if (key == keyRight) colour = static_cast<int16_t>((colour + colours + 1) % colours);
    } while (key != keyEsc && key != keyReturn);
    setTextAttribute(attrWhite);
}
