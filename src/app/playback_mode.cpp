// The command-line mode. Every argument is played as a hair script, first to last.
// A script that fails does not stop the others.
// Then three bells, the completion message, and the end of the run.
#include "app/playback_mode.h"

#include "app/quit.h"
#include "console/ask_key.h"
#include "console/bell.h"
#include "console/sjis_text.h"
#include "script/playback.h"

void runPlayback(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) playScript(argv[i]);
    beep(3);
    askKey("完了しました。"_sj, " 何かキーを押してください."_sj);
    quitWithMessage(playbackDoneMessage);
}
