// Hair script playback.
#pragma once

// Plays one hair script; failures are shown on the message line and end only this script.
void playScript(const char* name);
