// The hair script as saved:
// - the F line with the picture name;
// - 16 P lines;
// - M, C, I and S;
// - a K line per planted hair, in table order.
// Numbers are right-aligned in 2 or 3 columns. The file is replaced only when every line was
// written and it was closed without error. Otherwise the name dialog asks again, as for a name
// that cannot be created.
#include "script/saving.h"

#include "app/editor.h"
#include "console/sjis_text.h"
#include "dialogs/name_dialog.h"
#include "hair/growth_settings.h"
#include "hair/hair_table.h"
#include "pc98/dos_crt.h"
#include "picture/palette.h"

int writeScript(const char* name) {
    pc98::DosStream* file = pc98::streamOpen(name, "w");
    if (!file) return 0;
    bool written = pc98::streamPrintf(file, "F,%s\n", pictureName) >= 0;
    for (int i = 0; i < paletteSize; ++i) {
        const PaletteEntry& e = workingPalette.entry[i];
        written = pc98::streamPrintf(file, "P,%2d,%2d,%2d,%2d\n", i, e.red, e.green, e.blue) >= 0 &&
                  written;
    }
    written = pc98::streamPrintf(file, "M,%2d\n", growthSettings.density) >= 0 && written;
    written = pc98::streamPrintf(file, "C,%2d\n", growthSettings.curl) >= 0 && written;
    written = pc98::streamPrintf(file, "I,%2d\n", growthSettings.hairColor) >= 0 && written;
    written = pc98::streamPrintf(file, "S,%2d\n", growthSettings.speed) >= 0 && written;
    for (int i = 0; i < hairCount; ++i) {
        const HairRecord& h = hairTable[i];
        written = pc98::streamPrintf(file, "K,%3d,%3d,%3d,%3d\n", h.rootX, h.rootY, h.length,
                                     h.angle) >= 0 &&
                  written;
    }
    const bool closed = pc98::streamClose(file) == 0;
    return written && closed ? 1 : 0;
}

void saveScript() {
    runNameDialog("設定保存："_sj, scriptName, writeScript);
}
