// A host for tests: virtual time that sleeps advance, counters of frames, bells and display
// switch-offs, an input feeder, and termination reported as an exception. Its waits are bounded:
// a machine that keeps waiting without time moving on, or that waits for hours of virtual time
// with no input, throws instead of spinning for good.
#pragma once

#include "pc98/machine.h"
#include "pc98/timing.h"

#include <functional>
#include <stdexcept>

namespace test {

struct Terminated {
    int status;
};
struct Stalled : std::runtime_error {
    Stalled() : std::runtime_error("the machine waited for input that never came") {}
};
struct Spinning : std::runtime_error {
    explicit Spinning(const char* what) : std::runtime_error(what) {}
};

class FakeHost : public pc98::HostLink {
  public:
    uint64_t time = 0;
    int frames = 0;
    int bells = 0;
    int switchOffs = 0;
    int idleWaits = 0;
    int maxIdleWaits = 10000;
    // Whether a wait for input may last past the next retrace (see HostLink::idleMayLast).
    bool idleMayLastFlag = false;
    // Called when the program waits for input; returns true when it delivered some.
    std::function<bool()> feed;

    // Waits in a row that did not move time on, and virtual time without input, that are taken
    // for a machine spinning.
    int maxStillWaits = 1000;
    uint64_t maxQuietNs = 4 * 3600 * 1'000'000'000ull;

    uint64_t now() override { return time; }
    void waitUntil(uint64_t deadline) override {
        if (deadline > time) {
            time = deadline;
            stillWaits_ = 0;
        } else if (++stillWaits_ > maxStillWaits) {
            throw Spinning("the machine keeps waiting for a time that has passed");
        }
        const uint64_t input = pc98::timing::inputGeneration();
        if (input != inputSeen_) {
            inputSeen_ = input;
            quietSince_ = time;
        }
        if (time - quietSince_ > maxQuietNs)
            throw Spinning("the machine waited hours of virtual time without input");
    }
    // Called at every frame presented, after counting it.
    std::function<void()> onFrame;

    void presentFrame() override {
        ++frames;
        if (onFrame) onFrame();
    }
    bool inputIdle() override {
        if (feed && feed()) return true;
        if (++idleWaits > maxIdleWaits) throw Stalled();
        return false;
    }
    bool idleMayLast() override { return idleMayLastFlag; }
    void bell() override { ++bells; }
    void displaySwitchedOff() override { ++switchOffs; }
    [[noreturn]] void terminate(int status) override { throw Terminated{status}; }

  private:
    int stillWaits_ = 0;
    uint64_t inputSeen_ = ~0ull;
    uint64_t quietSince_ = 0;
};

// Switches the machine on with a fresh FakeHost.
inline void powerOn(FakeHost& host, const pc98::Config& config = {}) {
    std::string error;
    if (!pc98::powerOn(config, host, error)) throw std::runtime_error(error);
}

} // namespace test
