// The runtime's clock and pseudo-random generator, and the seed it was last given (which the host
// writes into a saved input tape). The generator is the linear congruential one of the DOS C
// compilers (multiplier 214013, increment 2531011, bits 16 to 30 of the state).
#include "pc98/dos_crt.h"

#include "pc98/pc98.h"

#include "pc98/machine.h"
#include "pc98/power_on.h"
#include "pc98/trace.h"

#include <ctime>

namespace pc98 {
namespace {

PC98_STATE uint32_t state = 1;
bool fixed = false;
unsigned fixedSeed = 0;
PC98_STATE bool seeded = false; // srand was called since power-on
PC98_STATE unsigned lastSeed = 0;

} // namespace

void setFixedSeed(bool enabled, unsigned seed) {
    fixed = enabled;
    fixedSeed = seed;
    state = 1;
    seeded = false;
}

long crtTime() {
    return static_cast<long>(std::time(nullptr));
}

void crtSrand(unsigned seed) {
    state = fixed ? fixedSeed : seed;
    seeded = true;
    lastSeed = state;
    trace::line("srand %u", state);
}

bool lastRandomSeed(unsigned& seed) {
    seed = lastSeed;
    return seeded;
}

int crtRand() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

} // namespace pc98
