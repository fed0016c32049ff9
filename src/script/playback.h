// Hair script playback: a script's picture, palette entries, settings and hairs taken over line by
// line, then its hairs grown under a caption naming it.
#pragma once

// Plays one hair script; failures are shown on the message line and end only this script (a file
// that cannot be opened) or only the wrong line.
void playScript(const char* name);

// Removes every occurrence of ch from text, in place; returns the number of characters kept.
int removeChar(char* text, char ch);
// Copies field n (counted from 1) of the line into out: the characters after separator n - 1 up
// to the next separator or the end. A line with fewer fields gives an empty text.
void nthField(char* out, const char* line, char separator, int n);
