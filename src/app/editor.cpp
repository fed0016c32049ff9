// The interactive editor. It tests for the mouse driver and sets it up, shows the menu bar, then
// runs editor steps until the user leaves. A step waits for a left press or a key. It runs the
// key's command with the pointer hidden, and hands a left press to planting.
#include "app/editor.h"

#include "pc98/pc98.h"

#include "app/planting.h"
#include "app/quit.h"
#include "console/ask_key.h"
#include "console/bell.h"
#include "console/key_codes.h"
#include "console/menu_bar.h"
#include "console/message_line.h"
#include "console/sjis_text.h"
#include "dialogs/hair_colour_chooser.h"
#include "dialogs/name_dialog.h"
#include "dialogs/number_dialog.h"
#include "dialogs/palette_editor.h"
#include "hair/growth.h"
#include "hair/growth_settings.h"
#include "hair/hair_table.h"
#include "pc98/dos_crt.h"
#include "picture/picture_load.h"
#include "platform/mouse_calls.h"
#include "script/saving.h"

PC98_STATE char pictureName[nameSize];
PC98_STATE char scriptName[nameSize];
PC98_STATE int16_t lastKey = 0;

namespace {

const char* const anyKeyHint = " 何かキーを押してください."_sj;
const char* const returnOrOtherHint = " リターン or 他のキーを押してください."_sj;

void grow() {
    if (hairCount <= 0) {
        askKey("まだ一本も植えていませんよ(^_^)"_sj, anyKeyHint);
        return;
    }
    copyPage(picturePage, allPlanes);
    askKey("準備はいいですか？"_sj, anyKeyHint); // any key grows, ESC too
    for (int pass = 0; pass < growthSettings.density; ++pass) growPass();
    beep(1);
}

void eraseAll() {
    if (askKey("植えた毛を全て無効にしますか？"_sj, returnOrOtherHint) != keyReturn) return;
    hairCount = 0;
    showHairCount();
    copyPage(picturePage, allPlanes);
}

void quit() {
    if (askKey("終了していいですか？"_sj, returnOrOtherHint) == keyReturn) lastKey = keyEsc;
}

void runCommand(int key) {
    switch (key) {
    case keyF1: grow(); break;
    case keyF2: editNumber("毛の密度"_sj, growthSettings.density); break;
    case keyF3: editNumber("ちぢれ具合"_sj, growthSettings.curl); break;
    case keyF4: editNumber("成長速度"_sj, growthSettings.speed); break;
    case keyF5:
        chooseHairColor();
        clearMessageLine();
        showMenuBar();
        break;
    case keyF6: eraseAll(); break;
    case keyF7: runNameDialog("ベタファイル読込："_sj, pictureName, loadPicture); break;
    case keyF8: saveScript(); break;
    case keyF9:
        editPalette();
        clearMessageLine();
        showMenuBar();
        break;
    case keyF10: quit(); break;
    default: beep(1); break; // ESC, RETURN, the cursor keys and every key without a command
    }
}

void editorStep() {
    int keyWaiting = 0;
    do {
        mousePoll();
        keyWaiting = pc98::conKbhit();
    } while (mouseState.leftDown == 0 && !keyWaiting); // the right button alone does not count
    if (keyWaiting) {
        setMouseCursor(0);
        lastKey = static_cast<int16_t>(pc98::conGetch());
        runCommand(lastKey);
        setMouseCursor(1);
    }
    // The position of the poll that ended the wait is the root, even after a key's command.
    if (mouseState.leftDown != 0) plantHair();
}

} // namespace

void runEditor() {
    if (mouseReset() == 0) quitWithMessage(noMouseMessage);
    mouseConfigure(2);
    mouseSetPosition(320, 200);
    setMouseCursor(1);
    showMenuBar();
    do editorStep();
    while (lastKey != keyEsc);
    setMouseCursor(0);
    quitWithMessage(thanksMessage);
}
