// The bell: BEL bytes through formatted output.
#include "console/bell.h"

#include "pc98/dos_crt.h"

void beep(int count) {
    while (count > 0) {
        pc98::conPrintf("%c", 7);
        --count;
    }
}
