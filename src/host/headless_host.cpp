// The headless runner: virtual time that advances only when the machine sleeps, so a retrace wait
// takes no real time (a tape's wait jumps to its end); no window and no sound. Frames are composed
// only for --record, and only when they can have changed. The run ends when the tape runs out.
#include "host/headless_host.h"

#include <cstdint>
#include <memory>

namespace host {
namespace {

class HeadlessHost : public RunHost {
  public:
    explicit HeadlessHost(const Options& options) : RunHost(options) {}

    uint64_t now() override { return time_; }
    void waitUntil(uint64_t deadline) override {
        if (deadline > time_) time_ = deadline;
    }
    // A frame is composed only when it can differ from the last one composed: the screen
    // changed, or the blink phases changed while they show. An equal frame only lengthens the
    // last, so the recorder needs to see the changed ones alone.
    void presentFrame() override {
        if (!recording()) return;
        const uint64_t retrace = pc98::retraceCount();
        const pc98::ComposeOptions phases = pc98::framePhases(retrace);
        const bool phasesChanged = phases.blinkShown != lastPhases_.blinkShown ||
                                   phases.cursorShown != lastPhases_.cursorShown;
        if (frame_ && pc98::screenGeneration() == lastGeneration_ &&
            !(phasesChanged && pc98::phasesShown()))
            return;
        if (!frame_) frame_ = std::make_unique<pc98::ScreenImage>();
        pc98::composeScreen(*frame_, phases);
        lastGeneration_ = pc98::screenGeneration();
        lastPhases_ = phases;
        recordFrame(*frame_);
    }
    bool showsFrames() override { return recording(); }
    void bell() override {}

  protected:
    void tapeEnded() override { deliverClose(); }

  private:
    uint64_t time_ = 0;
    std::unique_ptr<pc98::ScreenImage> frame_;
    uint64_t lastGeneration_ = 0;
    pc98::ComposeOptions lastPhases_;
};

} // namespace

std::unique_ptr<RunHost> makeHeadless(const Options& options) {
    return std::make_unique<HeadlessHost>(options);
}

} // namespace host
