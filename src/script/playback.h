// Hair script playback. A script's picture, palette entries, settings and hairs are taken over
// line by line. Then its hairs are grown under a caption naming it.
#pragma once

// Plays one hair script. Failures are shown on the message line. A file that cannot be opened
// ends only this script. A wrong line ends only that line.
void playScript(const char* name);

// Removes every occurrence of ch from text, in place; returns the number of characters kept.
int removeChar(char* text, char ch);
// Copies field n (counted from 1) of the line into out. The field is the characters after
// separator n - 1, up to the next separator or the end. A line with fewer fields gives an empty
// text.
void nthField(char* out, const char* line, char separator, int n);
