// The number dialog: the prompt, then the value written with "%2d" before every key.
// The value's column is found from where the console's cursor stands after the prompt: the first
// of the two spaces in the brackets.
#include "dialogs/number_dialog.h"

#include "console/cursor_query.h"
#include "console/escape_sequences.h"
#include "console/key_codes.h"
#include "console/menu_bar.h"
#include "console/message_line.h"
#include "console/sjis_text.h"
#include "pc98/dos_crt.h"

namespace {

constexpr int16_t largest = 99;
constexpr int bracketTail = 4; // "  ］": the value starts four columns before the cursor

} // namespace

void editNumber(const char* label, int16_t& value) {
    clearMessageLine();
    pc98::conPrintf("%s%s", label, "を↑↓で入力：［  ］"_sj);
    int16_t column = 0;
    int16_t row = 0;
    queryCursor(column, row);
    const int valueColumn = column - bracketTail;
    int key = 0;
    do {
        moveCursor(row, valueColumn);
        pc98::conPrintf("%2d", value);
        key = pc98::conGetch();
        if (key == keyUp && value < largest) ++value;
        if (key == keyDown && value > 0) --value;
    } while (key != keyEsc && key != keyReturn);
    eraseLine();
    showMenuBar();
}
