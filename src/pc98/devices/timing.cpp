// Retrace timing, frame presentation points, idle sleeping, and the asynchronous events (break
// key, switch-off) that are taken at the next call into the machine.
#include "pc98/timing.h"

#include "pc98/host_access.h"
#include "pc98/keyboard.h"
#include "pc98/memory.h"
#include "pc98/pc98.h"
#include "pc98/trace.h"
#include "pc98/video.h"

#include <algorithm>
#include <csignal>
#include <cstring>

namespace pc98::timing {

uint64_t detail::presented = 0;
uint64_t detail::spanStart = 1, detail::spanEnd = 0, detail::spanCount = 0;
volatile std::sig_atomic_t detail::breakPending = 0;
volatile std::sig_atomic_t detail::offRequested = 0;
bool detail::wayOutStarted = false;
uint64_t detail::clock = 0;
bool detail::inHostWait = false;
uint64_t detail::hostWaitEnd = 0;

namespace {

using detail::breakPending;
using detail::offRequested;
using detail::presented;
using detail::wayOutStarted;

uint64_t presentedGeneration = ~0ull; // the screen's change count at that frame
bool paletteChangedInRetrace = false; // since the frame of the retrace in progress
uint64_t inputCount = 0;
uint64_t presentCount = 0; // frames presented since power-on
void (*wayOutRoutine)() = nullptr;
// The host's time at power-on. The machine's time counts from it, so its retraces fall at the
// same moments of its work whenever the host's clock began.
uint64_t origin = 0;

uint64_t hostNow() {
    return host().now() - origin;
}

// A program that waits for input may draw between its polls and remove the drawing again, as
// planting's rubber band does. Each frame then shows the same picture, though the screen changes
// between every two polls. The work between two idle polls repeats itself when all of these hold:
//   nothing came in between (no input, no keys read);
//   exactly one frame was presented;
//   the text screen and the pointer were untouched;
//   the graphics (both pages, the palette, the display switch) are as at the poll before.
// The program then gets the same answers and does the same again. So every frame to come shows
// what the one presented shows, until the phases change or input comes. The picture at the poll
// before is kept here to compare with.
struct IdlePoll {
    bool valid = false;
    uint64_t input = 0, keysRead = 0, touches = 0, presents = 0;
};
struct GraphicsState {
    video::Page pages[2];
    video::PaletteLevels palette[16];
    bool displayOn = false;
    int accessPage = 0;
};

IdlePoll lastIdlePoll;
bool stateKept = false; // `kept` holds the graphics as they were at the last idle poll
GraphicsState kept;

bool graphicsAsKept() {
    if (kept.displayOn != video::displayOn() || kept.accessPage != video::accessPageIndex())
        return false;
    for (int i = 0; i < 16; ++i) {
        const video::PaletteLevels& e = video::paletteEntry(i);
        const video::PaletteLevels& k = kept.palette[i];
        if (e.green != k.green || e.red != k.red || e.blue != k.blue) return false;
    }
    for (int p = 0; p < 2; ++p)
        if (std::memcmp(kept.pages[p].plane, video::page(p).plane, sizeof kept.pages[p].plane) != 0)
            return false;
    return true;
}

void keepGraphics() {
    kept.displayOn = video::displayOn();
    kept.accessPage = video::accessPageIndex();
    for (int i = 0; i < 16; ++i) kept.palette[i] = video::paletteEntry(i);
    for (int p = 0; p < 2; ++p)
        std::memcpy(kept.pages[p].plane, video::page(p).plane, sizeof kept.pages[p].plane);
    stateKept = true;
}

void forgetIdlePolls() {
    lastIdlePoll = {};
    stateKept = false;
}

// Notes an idle poll, after its due frame is presented; true when the work since the idle poll
// before repeats itself (above). `compare`: whether the graphics need to be looked at (a screen
// unchanged since its frame needs no look); the graphics are kept when a repetition may follow.
bool workSinceLastIdleRepeats(bool compare) {
    const IdlePoll poll{true, inputCount, keyboard::bytesRead(), video::touchGeneration(),
                        presentCount};
    const bool quiet = lastIdlePoll.valid && poll.input == lastIdlePoll.input &&
                       poll.keysRead == lastIdlePoll.keysRead &&
                       poll.touches == lastIdlePoll.touches &&
                       poll.presents == lastIdlePoll.presents + 1;
    lastIdlePoll = poll;
    if (!quiet || !compare) {
        stateKept = false;
        return false;
    }
    if (stateKept && graphicsAsKept()) return true;
    keepGraphics();
    return false;
}

// The first retrace after `retrace` at which a phase that shows for `shown` of every `period`
// retraces turns on or off.
uint64_t nextEdge(uint64_t retrace, uint64_t period, uint64_t shown) {
    const uint64_t into = retrace % period;
    return retrace + (into < shown ? shown - into : period - into);
}

// Sleeps in the host until the machine's time `deadline` or until input comes. Meanwhile the
// machine's time follows the host's clock, from where the machine's clock stood to the deadline.
// A host whose clock is past the deadline returns at once. The machine's clock then stands at the
// deadline. So a host that fell behind catches up.
void hostWait(uint64_t deadline) {
    detail::hostWaitEnd = deadline;
    detail::inHostWait = true;
    host().waitUntil(deadline + origin);
    detail::clock = detail::timeInHostWait();
    detail::inHostWait = false;
}

void presentIfDue(uint64_t retraces) {
    if (retraces > presented)
        detail::presentRetrace(retraces);
    else if (paletteChangedInRetrace)
        detail::presentRetrace(presented);
}

} // namespace

uint64_t detail::timeInHostWait() {
    return std::max(clock, std::min(hostNow(), hostWaitEnd));
}

uint64_t detail::retracesAtEntry(uint64_t t) {
    spanCount = retracesBegun(t);
    spanStart = spanCount == 0 ? 0 : retraceStartNs + (spanCount - 1) * frameNs;
    spanEnd = retraceStartNs + spanCount * frameNs;
    return spanCount;
}

void detail::presentRetrace(uint64_t retraces) {
    settle();
    presented = retraces;
    ++presentCount;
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
    // A host more than maxLagNs ahead has fallen too far behind to catch up. The machine gives
    // that time up, in whole frames. So the retrace flag keeps its phase, and a wait for its
    // change still ends at one. A host that keeps every retrace (it records them) gives up none:
    // the machine then runs late, and its frames stay those of a run that never lagged.
    const uint64_t h = hostNow();
    if (h > detail::clock + maxLagNs && !host().keepsEveryRetrace())
        detail::clock += (h - maxLagNs - detail::clock + frameNs - 1) / frameNs * frameNs;
    // While the host waits it may deliver input, which asks for the time: the clock stays the
    // machine's throughout. A switch-off ends the wait early.
    while (hostNow() < detail::clock && !offRequested) hostWait(detail::clock);
}

void reset() {
    presented = 0;
    origin = host().now();
    detail::clock = 0;
    detail::inHostWait = false;
    presentedGeneration = ~0ull;
    paletteChangedInRetrace = false;
    inputCount = 0;
    presentCount = 0;
    forgetIdlePolls();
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
    const bool unchanged = screenGeneration() == presentedGeneration;
    // Only a wait that may last looks at the work between polls. While a tape plays, repeating
    // work keeps its poll a retrace, so the trace of a taped run holds every one.
    const bool mayLast = host().idleMayLast();
    if (!mayLast) forgetIdlePolls();
    const bool repeats = mayLast && workSinceLastIdleRepeats(!unchanged);
    if (unchanged || repeats) {
        // Nothing new to show until the blink or cursor phase next changes: sleep until that
        // retrace unless input comes first. A headless tape's wait delivers nothing before it
        // ends, so the sleep goes on to its end. It stops at the phase changes only when they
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
    hostWait(deadline);
    checkAsyncEvents();
}

void idleUntilFlagChange() {
    settle();
    uint64_t t = now();
    presentIfDue(retracesBegun(t));
    hostWait(nextFlagChange(t));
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
