// The cost table of the reference PC-9801 and the choice between it and an instant machine.
// docs/fidelity.md gives each figure with where it comes from.
#include "pc98/pace.h"

namespace pc98::pace {

const CostTable pc98Costs = {
    /* portAccess   */ 1000,
    /* vramByte     */ 700,
    /* vramWord     */ 700,
    /* lioCall      */ 100000,
    /* lioLinePixel */ 4000,
    /* lioFillPixel */ 400,
    /* gdcCall      */ 50000,
    /* gdcPixel     */ 800,
    /* dosReadCall  */ 2000000,
    /* dosReadByte  */ 4000,
};

const CostTable noCosts = {};

CostTable costs = pc98Costs;

void select(Pace pace) {
    costs = pace == Pace::Off ? noCosts : pc98Costs;
}

} // namespace pc98::pace
