// Benchmarks: the CPU a waiting poll loop uses (headless per virtual second, windowed as a share
// of one core in real time), composing a frame, and presenting one in the window.
#include "host/headless_host.h"
#include "host/window_host.h"
#include "pc98/dos_crt.h"
#include "pc98/machine.h"
#include "pc98/pc98.h"
#include "pc98/video.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <memory>

int programMain(int, char**) {
    return 0;
}

namespace {

double processCpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// What the editor does while nobody touches anything: poll the mouse, test the keyboard.
void pollOnce() {
    pc98::Regs r;
    r.ax = 3;
    pc98::callInterrupt(0x33, r);
    r = {};
    r.ax = pc98::pair(0x0B, 0);
    pc98::callInterrupt(0x21, r);
}

// A machine switched on with a host that stays for the whole benchmark run.
pc98::HostLink* machineWith(host::RunHost& runner) {
    std::string error;
    if (!pc98::powerOn(host::Options{}.machine, runner, error)) return nullptr;
    pc98::Regs r;
    pc98::callInterrupt(0x33, r); // reset the driver
    return &runner;
}

void HeadlessIdlePerVirtualSecond(benchmark::State& state) {
    static host::Options options;
    options.headless = true;
    std::unique_ptr<host::RunHost> runner = host::makeHeadless(options);
    runner->setTape(host::Tape{
        {{1, {host::TapeEvent{host::TapeEvent::Kind::Wait, pc98::Key::Esc, 0, {}, 1 << 30}}}}});
    pc98::HostLink* link = machineWith(*runner);
    if (!link) return state.SkipWithError("machine did not start");
    for (auto _ : state) {
        uint64_t end = link->now() + 1'000'000'000ull;
        while (link->now() < end) pollOnce();
    }
    state.SetLabel("CPU time to idle through one virtual second");
}
BENCHMARK(HeadlessIdlePerVirtualSecond)->Unit(benchmark::kMicrosecond);

// One window for the windowed benchmarks, open until the process ends.
host::RunHost* window(std::string& error) {
    static host::Options options;
    static std::unique_ptr<host::RunHost> runner;
    if (!runner) {
        options.scale = 2;
        runner = host::openWindow(options, error);
    }
    return runner.get();
}

void WindowedIdleCpuShare(benchmark::State& state) {
    std::string error;
    host::RunHost* runner = window(error);
    if (!runner) return state.SkipWithError(("no window: " + error).c_str());
    pc98::HostLink* link = machineWith(*runner);
    if (!link) return state.SkipWithError("machine did not start");
    // The screen as the editor leaves it while it waits: the text cursor and the function-key
    // line hidden, the mouse pointer shown.
    const char editorScreen[] = "\x1b[2J\x1b[>5h\x1b[>1h\x1b[25;2H\x1b[7;36m menu \x1b[37m";
    pc98::conWrite(editorScreen, sizeof editorScreen - 1);
    pc98::Regs show;
    show.ax = 1;
    pc98::callInterrupt(0x33, show);
    // Settle first: the window's first frames and the driver's start are not idling.
    uint64_t settled = link->now() + 1'000'000'000ull;
    while (link->now() < settled) pollOnce();
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        double cpu0 = processCpuSeconds();
        auto t0 = std::chrono::steady_clock::now();
        uint64_t end = link->now() + 4'000'000'000ull;
        while (link->now() < end) pollOnce();
        cpu += processCpuSeconds() - cpu0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
    state.SetLabel("target: under 1%");
}
BENCHMARK(WindowedIdleCpuShare)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void ComposeFrame(benchmark::State& state) {
    static host::Options options;
    std::unique_ptr<host::RunHost> runner = host::makeHeadless(options);
    if (!machineWith(*runner)) return state.SkipWithError("machine did not start");
    // A busy screen: every pixel set, text on every row.
    pc98::outPort(0xA2, 0x0D);
    const uint16_t planes[4] = {0xA800, 0xB000, 0xB800, 0xE000};
    for (int p = 0; p < 4; ++p)
        for (uint16_t i = 0; i < 32000; ++i)
            pc98::pokeByte(planes[p], i, static_cast<uint8_t>(i * 37 + p));
    const char line[] = "\x1b[7;36m vilo \x1b[37m \x96\xd1\x82\xcc\x96\xa7\x93\x78 0123456789 "
                        "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJ\n";
    for (int row = 0; row < 24; ++row) pc98::conWrite(line, sizeof line - 1);
    auto image = std::make_unique<pc98::ScreenImage>();
    for (auto _ : state) {
        pc98::composeScreen(*image, pc98::ComposeOptions{});
        benchmark::DoNotOptimize(image->pixels[1000]);
    }
}
BENCHMARK(ComposeFrame)->Unit(benchmark::kMicrosecond);

void WindowPresentFrame(benchmark::State& state) {
    std::string error;
    host::RunHost* runner = window(error);
    if (!runner) return state.SkipWithError(("no window: " + error).c_str());
    pc98::HostLink* link = machineWith(*runner);
    if (!link) return state.SkipWithError("machine did not start");
    pc98::outPort(0xA2, 0x0D);
    // Each frame differs from the one before (colour 0 changes), so each is uploaded and drawn.
    uint8_t level = 0;
    pc98::outPort(0xA8, 0);
    for (auto _ : state) {
        pc98::outPort(0xAA, static_cast<uint8_t>(++level & 15));
        link->presentFrame();
    }
    state.SetLabel("compose, upload and draw one frame at scale 2");
}
BENCHMARK(WindowPresentFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
