// The interactive editor. Its commands are not written yet: for now it shows the menu bar and
// leaves on the first key.
#include "app/editor.h"

#include "app/quit.h"
#include "console/menu_bar.h"
#include "pc98/dos_crt.h"

char pictureName[nameSize];
char scriptName[nameSize];
int16_t lastKey = 0;

void runEditor() {
    showMenuBar();
    lastKey = static_cast<int16_t>(pc98::conGetch());
    quitWithMessage(thanksMessage);
}
