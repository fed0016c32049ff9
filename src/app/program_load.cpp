// The program's state at load:
// - the statics that DOS and the BIOS read through segment and offset, placed in the data
//   segment in a fixed order;
// - the start values of the process-wide variables.
// The entry runs it first. A machine switched on again starts from it again.
#include "app/program_load.h"

#include "app/break_guard.h"
#include "app/editor.h"
#include "app/key_table.h"
#include "app/quit.h"
#include "hair/growth_settings.h"
#include "hair/hair_table.h"
#include "picture/palette.h"
#include "platform/crt_line.h"
#include "platform/lio.h"
#include "platform/mouse_calls.h"

void loadProgram() {
    placeKeyTables();
    placeLioData();
    placeGdcBlock();
    resetBreakGuard();
    resetQuit();
    resetHairTable();
    resetGrowthSettings();
    resetWorkingPalette();
    resetMouseState();
    pictureName[0] = '\0';
    scriptName[0] = '\0';
    lastKey = 0;
}
