// The one way out of the run: quitWithMessage and the closing messages.
// Also the way out that the machine takes when it is switched off from outside.
#pragma once

#include "console/sjis_text.h"

// The closing messages of the run.
inline constexpr const char* noMemoryMessage = "メモリが足りないようです."_sj;
inline constexpr const char* playbackDoneMessage = "(^^)/~~~ ｻｲﾅﾗｯ!"_sj;
inline constexpr const char* noMouseMessage = "mouse.sys が組み込まれていない."_sj;
inline constexpr const char* thanksMessage = "<(__)> ｱﾘｶﾞﾄｳｺﾞｻﾞｲﾏｼﾀ."_sj;

// Nothing is being quit yet.
void resetQuit();
// Gives back what start-up changed in DOS: the key table, the break vector, the LIO vectors.
// Shows the message, the banner and the notice line on a cleared text screen.
// Ends the process with status 1.
[[noreturn]] void quitWithMessage(const char* message);
// Hands the machine the way out. When the machine is switched off from outside (the window
// closed, the end of a headless input tape), the run ends through quitWithMessage with
// thanksMessage.
void registerWayOut();
