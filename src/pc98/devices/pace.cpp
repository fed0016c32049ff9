// The cost table of the reference PC-9801 and the choice between it and an instant machine.
// docs/fidelity.md gives each figure with where it comes from.
#include "pc98/pace.h"

namespace pc98::pace {

const CostTable pc98Costs = {
    /* portRead     */ 800,
    /* portWrite    */ 600,
    /* vramRead     */ 700,
    /* vramWrite    */ 500,
    /* lioCall      */ 300'000,
    /* lioLinePixel */ 3'000,
    /* lioFillPixel */ 31,
    /* gdcCall      */ 404'400,
    /* gdcPixel     */ 3'200,
    /* dosReadCall  */ 150'000,
    /* dosReadByte  */ 5'000,
};

const CostTable noCosts = {};

CostTable costs = pc98Costs;

void select(Pace pace) {
    costs = pace == Pace::Off ? noCosts : pc98Costs;
}

} // namespace pc98::pace
