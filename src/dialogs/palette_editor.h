// The palette editor.
#pragma once

// "パレット:" on the message line, with an entry number, its swatch and its red, green and blue
// levels.
// - ← and → choose the field: the entry number or a level.
// - ↑ and ↓ change it, wrapping, in the working palette at once.
// - After every key the entry's register is written at the start of a vertical retrace.
// - ESC or RETURN ends it. The message line is left as drawn.
void editPalette();
