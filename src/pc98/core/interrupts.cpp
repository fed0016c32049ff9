// INT n: the dispatcher that follows the interrupt table to a bound routine or an IRET.
#include "pc98/memory.h"
#include "pc98/pc98.h"
#include "pc98/timing.h"
#include "pc98/trace.h"

namespace pc98 {

void callInterrupt(uint8_t vector, Regs& regs) {
    timing::CallScope scope;
    if (memory::Routine routine = memory::vectorRoutine(vector)) {
        routine(regs);
        return;
    }
    FarAddress target = memory::getVector(vector);
    if (memory::raw()[memory::linear(target)] == 0xCF)
        trace::line("int %02X iret at %04X:%04X", vector, target.segment, target.offset);
    else
        trace::line("int %02X no code at %04X:%04X", vector, target.segment, target.offset);
}

} // namespace pc98
