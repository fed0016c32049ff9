// The command-line mode: the named hair scripts played in order, then the completion message.
#pragma once

// Plays the scripts argv[1] to argv[argc - 1]; the run ends in quitWithMessage.
[[noreturn]] void runPlayback(int argc, char** argv);
