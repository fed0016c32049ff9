// The machine's clock, the display's timing and the machine's idling. The clock moves on by the
// work charged at the machine's pace (pace.h) and by the machine's sleeps in the host. Frames
// run at 56.43 Hz: 440 lines at 24.83 kHz, of which the last 40 (after the 400 visible ones) are
// the vertical retrace. A poll that finds nothing new sleeps until something can change. Frames
// are presented once per retrace: when a call into the machine that began after the retrace
// ends.
#pragma once

#include "pc98/host_access.h"

#include <csignal>
#include <cstdint>

namespace pc98::timing {

using pc98::lineRate;
using pc98::linesPerFrame;
constexpr uint64_t visibleLines = 400;
constexpr uint64_t frameNs = static_cast<uint64_t>(linesPerFrame * 1e9 / lineRate + 0.5);
constexpr uint64_t retraceStartNs = static_cast<uint64_t>(visibleLines * 1e9 / lineRate + 0.5);

// Retrace flag at time t (ns since power-on).
bool inRetrace(uint64_t t);
// Number of retraces that have begun at or before t.
uint64_t retracesBegun(uint64_t t);
// The start of the first retrace after t.
uint64_t nextRetraceStart(uint64_t t);
// The next time after t at which the retrace flag changes.
uint64_t nextFlagChange(uint64_t t);

// The phases of the text layer, counted in retraces (framePhases and nextPhaseChange in
// machine.h). Blinking text shows for the first blinkShownFrames of every blinkPeriod. The cursor
// shows for the first cursorShownFrames of every cursorPeriod.
constexpr uint64_t blinkPeriod = 96;
constexpr uint64_t blinkShownFrames = 72;
constexpr uint64_t cursorPeriod = 48;
constexpr uint64_t cursorShownFrames = 24;
// The start of retrace number `retrace` (the first is number 1).
constexpr uint64_t retraceStart(uint64_t retrace) {
    return retraceStartNs + (retrace - 1) * frameNs;
}
static_assert(retraceStart(pc98::lastRetrace) < ~uint64_t{0} / 2 + frameNs,
              "the last retrace lies half-way through the clock's range");

void reset();

// Runs the program's way out (or terminates) when the machine has been switched off, and takes a
// pending break. Called on every entry into the machine.
void checkAsyncEvents();

// What every call into the machine looks at on its way in and out, kept inline: growth makes
// hundreds of thousands of calls a second.
namespace detail {
extern uint64_t presented;                      // retraces whose frame has been presented
extern uint64_t spanStart, spanEnd, spanCount;  // retracesBegun is spanCount in [start, end)
extern volatile std::sig_atomic_t breakPending; // the break key was pressed
extern volatile std::sig_atomic_t offRequested; // switched off (also from a signal handler)
extern bool wayOutStarted;                      // the way out has begun
extern uint64_t clock;                          // the machine's time, outside the host's waits
extern bool inHostWait;                         // the host is waiting: the time follows its clock
extern uint64_t hostWaitEnd;                    // up to the deadline of that wait
uint64_t timeInHostWait();                      // the machine's time during a host wait
uint64_t retracesAtEntry(uint64_t t);           // retracesBegun(t), and the span it holds for
void presentRetrace(uint64_t retraces);         // presents the frame of that retrace
} // namespace detail

// The machine's clock. Outside the host's waits it moves only by the work charged (pace.h). The
// time a host spends between its waits (presenting a frame, say) is not the machine's. So a
// PC-9801's monitor shows its frames while its CPU goes on. A real-time host that fell behind the
// machine's clock sleeps less until it has caught up. So the machine keeps its pace in real time.
inline uint64_t now() {
    return detail::inHostWait ? detail::timeInHostWait() : detail::clock;
}
// Lets the host's clock catch up with the machine's. Headless, the virtual clock moves on. In the
// window the host sleeps (taking input meanwhile) until real time has reached the machine's time.
// Called before a frame is presented and before the machine sleeps. So frames show, and waits
// end, when the work they follow would have been done.
void settle();
// How far a real-time host's clock may run ahead of the machine's before the machine gives that
// time up. (Such a host is too slow for the frames, or was suspended.) The machine then goes on
// from the host's time less this, instead of hurrying through what it missed.
constexpr uint64_t maxLagNs = 4 * frameNs;

// Bookkeeping of one call into the machine: at its end a frame is presented when a retrace began
// before the call did and has not been shown yet. Calls nest.
class CallScope {
  public:
    CallScope() {
        if (detail::breakPending || (detail::offRequested && !detail::wayOutStarted))
            checkAsyncEvents();
        const uint64_t t = now();
        entryRetraces_ = t >= detail::spanStart && t < detail::spanEnd ? detail::spanCount
                                                                       : detail::retracesAtEntry(t);
    }
    ~CallScope() {
        if (entryRetraces_ > detail::presented) detail::presentRetrace(entryRetraces_);
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

  private:
    uint64_t entryRetraces_;
};

// Whether a call into the machine that begins now has nothing to do on its way in or out: no
// break or switch-off waits, and every retrace begun has been presented. Frames are presented in
// order, so what was presented when the call began stays presented at its end. Such a call needs
// no CallScope.
inline bool nothingDue() {
    if (detail::breakPending || detail::offRequested || detail::inHostWait) return false;
    const uint64_t t = detail::clock;
    return t >= detail::spanStart && t < detail::spanEnd && detail::spanCount <= detail::presented;
}

// The program waits for input and the poll found nothing new: feed the tape, or present a due
// frame and sleep until the next input or the next retrace. Runs the way out when the machine was
// switched off.
void idleForInput();
// A port 60h read found the same flag as the read before: sleep until the flag changes.
void idleUntilFlagChange();
// A palette register was written. A change written during the retrace whose frame was already
// presented belongs to the field after that retrace, as on the monitor. The frame is then
// presented again before the machine next sleeps.
void notePaletteWrite();
// Counts input delivered by the host; polls compare it to decide whether anything is new.
uint64_t inputGeneration();
void noteInput();

} // namespace pc98::timing
