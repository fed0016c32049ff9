// The machine's pace: how long the work the program hands the machine took on a PC-9801. The
// stand-in follows a PC-9801VX41 of 1987: an 80286 at 10 MHz, the EGC, a 20 MB hard disk. One
// table holds the costs. Each is charged to the machine's clock as the work is done. The
// program's own code is native and costs nothing. Port accesses, VRAM accesses, the LIO and CRT
// BIOS drawing and DOS file reads cost what the table says. So the clock, the retrace flag and
// the frames move on while a page is copied or hairs are drawn.
#pragma once

#include "pc98/machine.h"
#include "pc98/timing.h"

#include <cstdint>

namespace pc98::pace {

// Nanoseconds of the reference machine's time for each kind of work.
struct CostTable {
    uint32_t portRead;     // IN of one byte, with the I/O bus cycle's wait
    uint32_t portWrite;    // OUT of one byte, likewise
    uint32_t vramRead;     // a CPU read of a byte, or a word at an even address, of graphics VRAM
    uint32_t vramWrite;    // a CPU write of the same (a word at an odd address takes two)
    uint32_t lioCall;      // a LIO call: the interrupt, reading its block, clipping
    uint32_t lioLinePixel; // one pixel of a LIO line or outline
    uint32_t lioFillPixel; // one pixel of a LIO filled box or clear
    uint32_t gdcCall;      // the CRT BIOS line: the call and the GDC's figure set-up
    uint32_t gdcPixel;     // one pixel the graphics GDC draws, in all four planes
    uint32_t dosReadCall;  // a DOS read of a file (INT 21h function 3Fh), before its bytes
    uint32_t dosReadByte;  // each byte the read delivers from the hard disk
};

// The reference machine's costs (--pace pc98), and an instant machine's (--pace off: all 0).
extern const CostTable pc98Costs;
extern const CostTable noCosts;

// The costs in effect, chosen at power-on.
extern CostTable costs;
void select(Pace pace);

// Charges `ns` of work to the machine's clock.
inline void charge(uint64_t ns) {
    timing::detail::clock += ns;
}

} // namespace pc98::pace
