// Times the program in vilo's own hosts: `vilo_pace_probe [VILO OPTIONS] SCRIPT` runs vilo's
// program as vilo does, in the window or headless, and prints how long the host's clock took
// from the first frame presented that is not all black to the program's first wait for input
// after it (real time in the window, the machine's virtual time headless), then switches the
// machine off. A hair script that loads a picture and grows nothing times the picture's load as
// the page times it (its first lit frame to its first wait).
#include "host/run/headless_host.h"
#include "host/run/options.h"
#include "host/window/window_host.h"
#include "pc98/machine.h"
#include "pc98/pc98.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The run's host with the two moments noted on the way.
class TimedLink : public pc98::HostLink {
  public:
    explicit TimedLink(host::RunHost& runner) : runner_(runner) {}

    uint64_t now() override { return runner_.now(); }
    void waitUntil(uint64_t deadline) override { runner_.waitUntil(deadline); }
    // The moment a frame is handed to the host to show, as the page notes a frame it receives.
    void presentFrame() override {
        const uint64_t t = runner_.now();
        runner_.presentFrame();
        if (litAt_ != 0) return;
        pc98::composeScreen(*screen_, pc98::framePhases(pc98::retraceCount()));
        for (const uint32_t pixel : screen_->pixels)
            if ((pixel & 0xFFFFFF) != 0) {
                litAt_ = t == 0 ? 1 : t;
                return;
            }
    }
    bool inputIdle() override {
        if (litAt_ == 0 || pc98::switchedOff()) return runner_.inputIdle();
        std::printf("lit to wait: %.3f ms\n", static_cast<double>(runner_.now() - litAt_) / 1e6);
        std::fflush(stdout);
        pc98::switchOff();
        return false;
    }
    bool idleMayLast() override { return runner_.idleMayLast(); }
    uint64_t quietUntil() override { return runner_.quietUntil(); }
    bool showsFrames() override { return runner_.showsFrames(); }
    void keyAwaited() override { runner_.keyAwaited(); }
    void bell() override { runner_.bell(); }
    void displaySwitchedOff() override { runner_.displaySwitchedOff(); }
    void fileNotOpened(const std::string& dosName, int dosError) override {
        runner_.fileNotOpened(dosName, dosError);
    }
    [[noreturn]] void terminate(int status) override {
        runner_.terminate(status);
        std::abort(); // the runner's terminate ends the process
    }

  private:
    host::RunHost& runner_;
    uint64_t litAt_ = 0;
    std::unique_ptr<pc98::ScreenImage> screen_ = std::make_unique<pc98::ScreenImage>();
};

} // namespace

int main(int argc, char** argv) {
    host::Options options;
    std::string error;
    if (!host::parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "vilo_pace_probe: %s\n", error.c_str());
        return 2;
    }
    std::unique_ptr<host::RunHost> runner =
        options.headless ? host::makeHeadless(options) : host::openWindow(options, error);
    if (!runner || !runner->openFiles(error)) {
        std::fprintf(stderr, "vilo_pace_probe: %s\n", error.c_str());
        return 2;
    }
    TimedLink link(*runner);
    if (!pc98::powerOn(runner->machineConfig(), link, error)) {
        std::fprintf(stderr, "vilo_pace_probe: %s\n", error.c_str());
        return 2;
    }
    std::vector<char*> args;
    for (std::string& a : options.programArgs) args.push_back(a.data());
    args.push_back(nullptr);
    const int status = programMain(static_cast<int>(args.size()) - 1, args.data());
    runner->terminate(status);
}
