// INT n: the dispatcher that follows the interrupt table to a bound routine or an IRET.
#include "pc98/memory.h"
#include "pc98/pc98.h"
#include "pc98/timing.h"
#include "pc98/trace.h"

namespace pc98 {
namespace {

// INT n in general, with the bookkeeping of a call into the machine.
[[gnu::noinline]] void callWithScope(uint8_t vector, Regs& regs) {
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

} // namespace

// The common call has nothing due on its way in or out (timing::nothingDue). Its routine is then
// its last step, a jump. Growth makes hundreds of thousands of these calls a second.
void callInterrupt(uint8_t vector, Regs& regs) {
    if (timing::nothingDue()) {
        if (memory::Routine routine = memory::vectorRoutine(vector)) return routine(regs);
    }
    callWithScope(vector, regs);
}

} // namespace pc98
