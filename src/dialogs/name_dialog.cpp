// The name dialog: the prompt, then the field, found from the cursor's position after it.
// The line editor is offered again after every name that did not work, silently.
#include "dialogs/name_dialog.h"

#include <cstdint>

#include "console/cursor_query.h"
#include "console/escape_sequences.h"
#include "console/key_codes.h"
#include "console/menu_bar.h"
#include "console/message_line.h"
#include "dialogs/line_editor.h"
#include "pc98/dos_crt.h"

namespace {

constexpr int fieldEnd = 80; // the field ends at column 79

} // namespace

void runNameDialog(const char* prompt, char* name, int (*tryName)(const char* name)) {
    showCursor();
    clearMessageLine();
    pc98::conPrintf("%s", prompt);
    int16_t column = 0;
    int16_t row = 0;
    queryCursor(column, row);
    while (editLine(column, row, static_cast<int16_t>(fieldEnd - column), name) != keyEsc)
        if (tryName(name) != 0) break;
    eraseLine();
    showMenuBar();
    hideCursor();
}
