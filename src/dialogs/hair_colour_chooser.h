// The hair colour chooser.
#pragma once

// "毛の色：" and the sixteen palette colours as swatches on the message line.
// A blinking bracket stands around the swatch of hairColor. ← and → move it, wrapping, until ESC
// or RETURN. The message line is left as drawn.
void chooseHairColor();
