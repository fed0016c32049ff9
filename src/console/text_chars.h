// Shift-JIS text counted in characters.
// - A lead byte (81h to 9Fh, E0h to FCh) and the valid trail byte after it (40h to 7Eh, 80h to
//   FCh) are one character.
// - Every other byte is one character.
// Scanning from the start of a text stops at its NUL. It also stops at a lead byte not followed
// by a valid trail.
#pragma once

// The number of characters before the scan stops.
int countChars(const char* text);
// The number of whole characters within the first n bytes.
// A character whose trail lies beyond byte n - 1 is not counted.
int countCharsInBytes(const char* text, int n);
// The bytes taken by the first n characters (all of the text when it has fewer).
int bytesOfChars(const char* text, int n);
// The first n characters of source and a NUL into destination, which may be source itself.
// Returns destination.
char* copyChars(char* destination, const char* source, int n);
