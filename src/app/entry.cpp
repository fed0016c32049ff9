// The program's entry. Start-up, the editor and playback are not written yet: for now the entry
// writes one line to the console and leaves with the program's exit status.
#include "pc98/dos_crt.h"
#include "pc98/pc98.h"

int programMain(int, char**) {
    pc98::conPrintf("vilo\n");
    pc98::exitProcess(1);
}
