// The palette editor.
#pragma once

// "パレット:" with an entry number, its swatch and its red, green and blue levels on the message
// line; ← and → choose the field (the entry number or a level), ↑ and ↓ change it, wrapping, in
// the working palette at once. After every key the entry's register is written at the start of
// a vertical retrace. ESC or RETURN ends it; the message line is left as drawn.
void editPalette();
