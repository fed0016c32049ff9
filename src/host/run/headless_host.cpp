// The headless runner: no window and no sound.
// Its virtual time advances only when the machine sleeps. So a retrace wait takes no real time;
// a tape's wait jumps to its end. Frames are composed only for --record, and only when they can
// have changed. The run ends when the tape runs out.
#include "host/run/headless_host.h"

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
    // A frame is composed only when it can differ from the last one composed. An equal frame
    // only lengthens the last. So the recorder needs to see the changed ones alone.
    void presentFrame() override {
        if (!recording()) return;
        if (!frame_) frame_ = std::make_unique<pc98::ScreenImage>();
        if (pc98::composeNewFrame(*frame_, pc98::framePhases(pc98::retraceCount())))
            recordFrame(*frame_);
    }
    bool showsFrames() override { return recording(); }
    void bell() override { undoHistory().noteBell(); }

  protected:
    void tapeEnded() override { deliverClose(); }

  private:
    uint64_t time_ = 0;
    std::unique_ptr<pc98::ScreenImage> frame_;
};

} // namespace

std::unique_ptr<RunHost> makeHeadless(const Options& options) {
    return std::make_unique<HeadlessHost>(options);
}

} // namespace host
