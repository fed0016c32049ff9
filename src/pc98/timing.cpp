// Retrace timing, frame presentation points, idle sleeping, and the asynchronous events (break
// key, switch-off) that are taken at the next call into the machine.
#include "pc98/timing.h"

#include "pc98/host_access.h"
#include "pc98/memory.h"
#include "pc98/pc98.h"
#include "pc98/trace.h"

#include <algorithm>
#include <csignal>

namespace pc98::timing {

uint64_t detail::presented = 0;
uint64_t detail::spanStart = 1, detail::spanEnd = 0, detail::spanCount = 0;
volatile std::sig_atomic_t detail::breakPending = 0;
volatile std::sig_atomic_t detail::offRequested = 0;
bool detail::wayOutStarted = false;
uint64_t detail::owed = 0;

namespace {

using detail::breakPending;
using detail::offRequested;
using detail::presented;
using detail::wayOutStarted;

uint64_t presentedGeneration = ~0ull; // the screen's change count at that frame
bool paletteChangedInRetrace = false; // since the frame of the retrace in progress
uint64_t inputCount = 0;
void (*wayOutRoutine)() = nullptr;

// The first retrace after `retrace` at which a phase that shows for `shown` of every `period`
// retraces turns on or off.
uint64_t nextEdge(uint64_t retrace, uint64_t period, uint64_t shown) {
    const uint64_t into = retrace % period;
    return retrace + (into < shown ? shown - into : period - into);
}

void presentIfDue(uint64_t retraces) {
    if (retraces > presented)
        detail::presentRetrace(retraces);
    else if (paletteChangedInRetrace)
        detail::presentRetrace(presented);
}

} // namespace

uint64_t detail::retracesAtEntry(uint64_t t) {
    spanCount = retracesBegun(t);
    spanStart = spanCount == 0 ? 0 : retraceStartNs + (spanCount - 1) * frameNs;
    spanEnd = retraceStartNs + spanCount * frameNs;
    return spanCount;
}

void detail::presentRetrace(uint64_t retraces) {
    settle();
    presented = retraces;
    paletteChangedInRetrace = false;
    presentedGeneration = screenGeneration();
    host().presentFrame();
}

bool inRetrace(uint64_t t) {
    return t % frameNs >= retraceStartNs;
}

uint64_t retracesBegun(uint64_t t) {
    return t < retraceStartNs ? 0 : (t - retraceStartNs) / frameNs + 1;
}

uint64_t nextRetraceStart(uint64_t t) {
    uint64_t frameStart = t - t % frameNs;
    uint64_t start = frameStart + retraceStartNs;
    return start > t ? start : start + frameNs;
}

uint64_t nextFlagChange(uint64_t t) {
    uint64_t frameStart = t - t % frameNs;
    return inRetrace(t) ? frameStart + frameNs : frameStart + retraceStartNs;
}

void settle() {
    if (detail::owed == 0) return;
    // While the host waits it may deliver input, which asks for the time: the clock stays the
    // machine's throughout. A switch-off ends the wait early; the rest stays owed.
    const uint64_t target = host().now() + detail::owed;
    for (;;) {
        const uint64_t h = host().now();
        if (h >= target) {
            detail::owed = 0;
            return;
        }
        detail::owed = target - h;
        if (offRequested) return;
        host().waitUntil(target);
    }
}

void reset() {
    presented = 0;
    detail::owed = 0;
    presentedGeneration = ~0ull;
    paletteChangedInRetrace = false;
    inputCount = 0;
    breakPending = 0;
    offRequested = 0;
    wayOutStarted = false;
    wayOutRoutine = nullptr;
    detail::spanStart = 1;
    detail::spanEnd = 0;
}

void idleForInput() {
    checkAsyncEvents();
    if (host().inputIdle()) {
        checkAsyncEvents();
        return;
    }
    checkAsyncEvents();
    settle();
    uint64_t t = now();
    presentIfDue(retracesBegun(t));
    uint64_t deadline = nextRetraceStart(t);
    if (screenGeneration() == presentedGeneration) {
        // Nothing new to show until the blink or cursor phase next changes: sleep until that
        // retrace unless input comes first. A headless tape's wait delivers nothing before it
        // ends, so the sleep goes on to its end, stopping at the phase changes only when they
        // show in frames that are kept.
        const uint64_t phaseRetrace = pc98::nextPhaseChange(presented);
        uint64_t wake = host().idleMayLast() ? phaseRetrace : 0;
        const uint64_t quiet = host().quietUntil();
        if (quiet > wake)
            wake = host().showsFrames() && phasesShown() && phaseRetrace < quiet ? phaseRetrace
                                                                                 : quiet;
        const uint64_t wakeTime = wake == 0 ? 0 : retraceStart(wake);
        if (wakeTime > deadline) deadline = wakeTime;
    }
    host().waitUntil(deadline);
    checkAsyncEvents();
}

void idleUntilFlagChange() {
    settle();
    uint64_t t = now();
    presentIfDue(retracesBegun(t));
    host().waitUntil(nextFlagChange(t));
    checkAsyncEvents();
}

void notePaletteWrite() {
    const uint64_t t = now();
    if (inRetrace(t) && retracesBegun(t) == presented) paletteChangedInRetrace = true;
}

uint64_t inputGeneration() {
    return inputCount;
}
void noteInput() {
    ++inputCount;
}

void checkAsyncEvents() {
    if (breakPending) {
        breakPending = 0;
        trace::line("break");
        Regs regs;
        callInterrupt(0x23, regs);
    }
    if (offRequested && !wayOutStarted) {
        wayOutStarted = true;
        trace::line("switch off");
        if (wayOutRoutine) wayOutRoutine();
        host().terminate(1);
    }
}

} // namespace pc98::timing

namespace pc98 {

void setWayOut(void (*wayOut)()) {
    timing::wayOutRoutine = wayOut;
}

void breakKey() {
    timing::detail::breakPending = 1;
}

void switchOff() {
    timing::detail::offRequested = 1;
}
bool switchedOff() {
    return timing::detail::offRequested != 0;
}

uint64_t retraceCount() {
    return timing::retracesBegun(timing::now());
}

ComposeOptions framePhases(uint64_t retrace) {
    using namespace timing;
    ComposeOptions o;
    o.blinkShown = retrace % blinkPeriod < blinkShownFrames;
    o.cursorShown = retrace % cursorPeriod < cursorShownFrames;
    o.pointer = true;
    return o;
}

uint64_t nextPhaseChange(uint64_t retrace) {
    using namespace timing;
    return std::min(nextEdge(retrace, blinkPeriod, blinkShownFrames),
                    nextEdge(retrace, cursorPeriod, cursorShownFrames));
}

} // namespace pc98
