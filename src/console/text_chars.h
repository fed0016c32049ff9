// Shift-JIS text counted in characters: a lead byte (81h to 9Fh, E0h to FCh) and the valid trail
// byte after it (40h to 7Eh, 80h to FCh) are one character, every other byte is one. Scanning
// from the start of a text stops at its NUL, and at a lead byte not followed by a valid trail.
#pragma once

// The number of characters before the scan stops.
int countChars(const char* text);
// The number of whole characters within the first n bytes: a character whose trail lies beyond
// byte n - 1 is not counted.
int countCharsInBytes(const char* text, int n);
// The bytes taken by the first n characters (all of the text when it has fewer).
int bytesOfChars(const char* text, int n);
// The first n characters of source and a NUL into destination (which may be source itself);
// returns destination.
char* copyChars(char* destination, const char* source, int n);
