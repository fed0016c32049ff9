// The message box: message and hint on the message line, one key, the menu bar back.
#include "console/ask_key.h"

#include "console/escape_sequences.h"
#include "console/menu_bar.h"
#include "console/message_line.h"
#include "console/text_attribute.h"
#include "pc98/dos_crt.h"

int askKey(const char* message, const char* hint) {
    clearMessageLine();
    setTextAttribute(attrGreen);
    pc98::conPrintf("%s:", message);
    setTextAttribute(attrBlinkingWhite);
    pc98::conPrintf("%s", hint);
    setTextAttribute(attrWhite);
    int key = pc98::conGetch();
    eraseLine();
    showMenuBar();
    return key;
}
