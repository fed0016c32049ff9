// The runtime's clock and pseudo-random generator. The generator is the linear congruential one
// of the DOS C compilers (multiplier 214013, increment 2531011, bits 16 to 30 of the state).
#include "pc98/dos_crt.h"

#include "pc98/power_on.h"
#include "pc98/trace.h"

#include <ctime>

namespace pc98 {
namespace {

uint32_t state = 1;
bool fixed = false;
unsigned fixedSeed = 0;

} // namespace

void setFixedSeed(bool enabled, unsigned seed) {
    fixed = enabled;
    fixedSeed = seed;
    state = 1;
}

long crtTime() {
    return static_cast<long>(std::time(nullptr));
}

void crtSrand(unsigned seed) {
    state = fixed ? fixedSeed : seed;
    trace::line("srand %u", state);
}

int crtRand() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

} // namespace pc98
