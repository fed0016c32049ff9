// A host for tests: virtual time that sleeps advance, counters of frames, bells and display
// switch-offs, an input feeder, and termination reported as an exception.
#pragma once

#include "pc98/machine.h"

#include <functional>
#include <stdexcept>

namespace test {

struct Terminated {
    int status;
};
struct Stalled : std::runtime_error {
    Stalled() : std::runtime_error("the machine waited for input that never came") {}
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

    uint64_t now() override { return time; }
    void waitUntil(uint64_t deadline) override {
        if (deadline > time) time = deadline;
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
};

// Switches the machine on with a fresh FakeHost.
inline void powerOn(FakeHost& host, const pc98::Config& config = {}) {
    std::string error;
    if (!pc98::powerOn(config, host, error)) throw std::runtime_error(error);
}

} // namespace test
