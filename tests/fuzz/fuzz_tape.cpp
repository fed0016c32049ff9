// A fuzzer of input tapes: the bytes are a tape's text, read by the tape reader as a run reads
// it, each step formatted and read back to the same events, and the steps played by the real
// tape player (RunHost, headless) into a machine whose stand-in program polls the keyboard and
// the mouse as the editor does, for a bounded number of polls. Parsing must never read or write
// outside its buffers, and the player must end the run (tape end, close, break) or run out of
// polls, never hang or write a file.
#include "host/run/run_host.h"
#include "host/run/tape.h"
#include "pc98/machine.h"
#include "pc98/pc98.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

// The host's entry into the program is never taken here: the fuzzer is the program.
int programMain(int, char**) {
    return 0;
}

namespace {

constexpr int maxPolls = 20000;

struct Ended {
    int status;
};

// The headless runner's ways with virtual time, with the end of the run thrown back to the
// fuzzer and the tape's shots composed but not written.
class FuzzHost : public host::RunHost {
  public:
    explicit FuzzHost(const host::Options& options) : RunHost(options) {}
    uint64_t now() override { return time_; }
    void waitUntil(uint64_t deadline) override {
        if (deadline > time_) time_ = deadline;
    }
    void presentFrame() override {}
    void bell() override {}
    [[noreturn]] void terminate(int status) override { throw Ended{status}; }
    int shots = 0;

  protected:
    void tapeEnded() override { deliverClose(); }
    bool takeShot(const std::string&, std::string&) override {
        static pc98::ScreenImage image;
        pc98::composeScreen(image, pc98::ComposeOptions{});
        ++shots;
        return true;
    }

  private:
    uint64_t time_ = 0;
};

bool hasControlText(const host::TapeStep& step) {
    for (const host::TapeEvent& e : step.events)
        if (e.kind == host::TapeEvent::Kind::Text)
            for (const std::string& c : e.chars)
                for (char b : c)
                    if (static_cast<uint8_t>(b) < 0x20 || b == 0x7F) return true;
    return false;
}

// Every step read, written as the tape writer writes it, reads back as the same step.
void checkRoundTrip(const std::string& text) {
    host::TapeReader reader;
    reader.openText(text);
    host::TapeStep step;
    std::string error;
    while (reader.next(step, error)) {
        if (step.events.empty() || hasControlText(step)) continue;
        const std::string line = host::formatStep(step.events);
        host::Tape again;
        if (!host::parseTape(line + "\n", again, error) || again.steps.size() != 1 ||
            host::formatStep(again.steps[0].events) != line)
            std::abort();
    }
    if (reader.failed() && error.empty()) std::abort(); // an error always says what it is
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkRoundTrip(text);

    static host::Options options;
    options = host::Options{};
    options.headless = true;
    FuzzHost runner(options);
    // Read as a stream: an error is met when the run reaches it, and ends the run.
    runner.setTapeText(text, "fuzz");
    std::string error;
    if (!pc98::powerOn(runner.machineConfig(), runner, error)) std::abort();
    try {
        pc98::Regs reset;
        pc98::callInterrupt(0x33, reset);
        for (int poll = 0; poll < maxPolls; ++poll) {
            pc98::Regs mouse;
            mouse.ax = 3;
            pc98::callInterrupt(0x33, mouse);
            if (mouse.cx > 639 || mouse.dx > 399) std::abort(); // moves are clamped to the screen
            pc98::Regs status;
            status.ax = pc98::pair(0x0B, 0);
            pc98::callInterrupt(0x21, status);
            if ((status.ax & 0xFF) != 0) {
                pc98::Regs read;
                read.ax = pc98::pair(0x07, 0);
                pc98::callInterrupt(0x21, read);
            }
        }
    } catch (const Ended& end) {
        if (end.status != 1 && end.status != 2 && end.status != 130) std::abort();
    }
    return 0;
}
