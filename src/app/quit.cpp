// The end of every run, in order:
// - the display off;
// - the cursor and the function-key line back;
// - the user's key table and break vector back;
// - the closing message in white, the banner in blinking yellow and the notice line in reversed
//   cyan;
// - the LIO vectors back;
// - exit status 1.
// Also the way out that the machine runs when it is switched off.
#include "app/quit.h"

#include "app/break_guard.h"
#include "app/key_table.h"
#include "console/escape_sequences.h"
#include "console/text_attribute.h"
#include "pc98/dos_crt.h"
#include "pc98/pc98.h"
#include "platform/display.h"
#include "platform/lio.h"

namespace {

constexpr const char* banner = "Vilo.exe(ﾎﾛﾐﾂｪﾙ) ver1.0\n"_sj;
constexpr const char* notice = "vilo 1.0 : PC-9801 版 Vilo.exe の移植\n"_sj;
constexpr int exitStatus = 1;

// The message of a quitWithMessage in progress, or nullptr.
PC98_STATE const char* quitting = nullptr;

void leaveThroughWayOut() {
    // Switched off while quitting. The closing screen is written again from its start, with the
    // message of the quit in progress.
    quitWithMessage(quitting ? quitting : thanksMessage);
}

} // namespace

void resetQuit() {
    quitting = nullptr;
}

void quitWithMessage(const char* message) {
    quitting = message;
    graphicsDisplayOff();
    clearScreen();
    showCursor();
    showFunctionKeyLine();
    transferKeyTable(1, savedKeyTable);
    removeBreakGuard();
    setTextAttribute(attrWhite);
    pc98::conPrintf("%s\n", message);
    setTextAttribute(attrBlinkingYellow);
    pc98::conPrintf("%s", banner);
    setTextAttribute(attrReversedCyan);
    pc98::conPrintf("%s", notice);
    setTextAttribute(attrWhite);
    lioRestoreVectors();
    pc98::exitProcess(exitStatus);
}

void registerWayOut() {
    pc98::setWayOut(leaveThroughWayOut);
}
