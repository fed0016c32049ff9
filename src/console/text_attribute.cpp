// The attribute sequence of a text attribute byte.
// - Bits 1 to 4 give the modifier digits of "5742" (blink, reverse, underline, 2).
// - Bits 5 to 7 give the colour number. Its foreground digit comes from "04152637".
#include "console/text_attribute.h"

#include "pc98/dos_crt.h"

namespace {

constexpr char modifierDigits[] = "5742";       // bits 1, 2, 3 and 4
constexpr char foregroundDigits[] = "04152637"; // colour numbers 0 to 7

} // namespace

void setTextAttribute(int attribute) {
    const unsigned byte = static_cast<unsigned>(attribute) & 0xFF;
    char modifiers[2 * 4 + 1];
    int n = 0;
    for (int bit = 1; bit <= 4; ++bit) {
        if (byte & (1u << bit)) {
            modifiers[n++] = modifierDigits[bit - 1];
            modifiers[n++] = ';';
        }
    }
    modifiers[n] = '\0';
    pc98::conPrintf("\x1b[%s3%cm", modifiers, foregroundDigits[byte / 32]);
}
