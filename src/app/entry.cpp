// The program's entry. Start-up runs in its fixed order:
// random generator, break guard, working palette, key tables, LIO, graphics screen, palette
// registers, both pages cleared, text screen.
// Then the argument count chooses the mode. Every run ends in quitWithMessage.
#include "app/break_guard.h"
#include "app/editor.h"
#include "app/key_table.h"
#include "app/playback_mode.h"
#include "app/program_load.h"
#include "app/quit.h"
#include "console/escape_sequences.h"
#include "pc98/dos_crt.h"
#include "pc98/pc98.h"
#include "picture/palette.h"
#include "platform/display.h"
#include "platform/lio.h"

namespace {

void startUp() {
    pc98::crtSrand(static_cast<unsigned>(pc98::crtTime()) & 0xFFFF);
    installBreakGuard();
    workingPalette = defaultPalette;
    transferKeyTable(0, savedKeyTable);
    // From here on quitWithMessage has the user's table to give back.
    registerWayOut();
    writeFunctionKeyCodes();
    installKeyTable();
    if (!lioInstall()) quitWithMessage(noMemoryMessage);
    lioScreen(3, 0, 0, 1);
    graphicsDisplayOff();
    lioColor(0, 0, 2);
    applyPalette(workingPalette);
    setAccessPage(1);
    lioClear();
    setAccessPage(0);
    lioClear();
    graphicsDisplayOn();
    clearScreen();
    hideCursor();
    hideFunctionKeyLine();
}

} // namespace

int programMain(int argc, char** argv) {
    loadProgram();
    startUp();
    if (argc < 2) runEditor();
    runPlayback(argc, argv);
}
