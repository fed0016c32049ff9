// Hair script playback. Reading and growing are not written yet: a script that cannot be opened
// is reported as such, and an opened one is reported as not playable yet.
#include "script/playback.h"

#include "console/ask_key.h"
#include "console/sjis_text.h"
#include "pc98/dos_crt.h"

void playScript(const char* name) {
    pc98::DosStream* file = pc98::streamOpen(name, "r");
    if (!file) {
        askKey("ファイルが読み込めません."_sj, name);
        return;
    }
    pc98::streamClose(file);
    askKey("再生はまだできません."_sj, name);
}
