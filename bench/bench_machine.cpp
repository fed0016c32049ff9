// Benchmarks: the CPU a waiting poll loop uses (headless per virtual second and through a tape's
// million-retrace wait, windowed as a share of one core in real time), composing a frame,
// presenting one in the window, recording a growth of hairs to a GIF, the program's growth
// engine against a bare loop drawing the same lines, and the undo history's checkpoints and its
// look at the screen at the menu's wait.
#include "app/program_load.h"
#include "console/menu_bar.h"
#include "console/message_line.h"
#include "console/text_attribute.h"
#include "hair/growth.h"
#include "hair/growth_settings.h"
#include "hair/hair_table.h"
#include "host/run/gif_recorder.h"
#include "host/run/headless_host.h"
#include "host/run/undo_history.h"
#include "host/window/window_host.h"
#include "pc98/dos_crt.h"
#include "pc98/machine.h"
#include "pc98/pc98.h"
#include "pc98/raster.h"
#include "pc98/timing.h"
#include "pc98/video.h"
#include "picture/picture_load.h"
#include "platform/crt_line.h"
#include "platform/display.h"
#include "platform/lio.h"
#include "platform/mouse_calls.h"

#include <SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The host's entry into the program, never run here: the growth benchmark calls the program's
// functions itself.
int programMain(int, char**) {
    return 0;
}

namespace {

double processCpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double threadCpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Runs `run` once an iteration and reports the process's CPU time (the window's renderer threads
// included) as a share of the wall time the runs took; returns the wall seconds of one run.
template <typename Run> double cpuShareOfOneCore(benchmark::State& state, Run run) {
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double cpu0 = processCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        run();
        cpu += processCpuSeconds() - cpu0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
    return wall / static_cast<double>(state.iterations());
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
pc98::HostLink* machineWith(host::RunHost& runner,
                            const pc98::Config& config = host::Options{}.machine) {
    std::string error;
    if (!pc98::powerOn(config, runner, error)) return nullptr;
    pc98::Regs r;
    pc98::callInterrupt(0x33, r); // reset the driver
    return &runner;
}

void HeadlessIdlePerVirtualSecond(benchmark::State& state) {
    static host::Options options;
    options.headless = true;
    std::unique_ptr<host::RunHost> runner = host::makeHeadless(options);
    // A tape of one-second waits, more than the iterations take, so the runner does not end the
    // run: each virtual second is a wait that the machine sleeps through to its end.
    host::TapeEvent wait;
    wait.kind = host::TapeEvent::Kind::Wait;
    wait.retraces = static_cast<int>(std::ceil(pc98::frameRate));
    host::Tape tape;
    for (int i = 0; i < 20000; ++i) tape.steps.push_back({i + 1, {wait}});
    runner->setTape(tape);
    pc98::HostLink* link = machineWith(*runner);
    if (!link) return state.SkipWithError("machine did not start");
    for (auto _ : state) {
        uint64_t end = link->now() + 1'000'000'000ull;
        while (link->now() < end) pollOnce();
    }
    state.SetLabel("CPU time to idle through one virtual second of a tape's waits");
}
BENCHMARK(HeadlessIdlePerVirtualSecond)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// A headless run whose tape is `steps` waits of `retraces` each, the machine switched on; with a
// `dir` template (mkdtemp's), --record goes to a GIF in that new folder. Null, with the benchmark
// skipped, when that fails.
std::unique_ptr<host::RunHost> switchOnWithWaits(benchmark::State& state, char* dir, int retraces,
                                                 int steps) {
    static host::Options options;
    options = host::Options{};
    options.headless = true;
    if (dir) {
        if (!mkdtemp(dir)) {
            state.SkipWithError("no temporary folder");
            return nullptr;
        }
        options.recordPath = std::string(dir) + "/run.gif";
    }
    std::unique_ptr<host::RunHost> runner = host::makeHeadless(options);
    std::string error;
    if (!runner->openFiles(error)) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    host::TapeEvent wait;
    wait.kind = host::TapeEvent::Kind::Wait;
    wait.retraces = retraces;
    host::Tape tape;
    for (int i = 0; i < steps; ++i) tape.steps.push_back({i + 1, {wait}});
    runner->setTape(tape);
    if (!pc98::powerOn(runner->machineConfig(), *runner, error)) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    return runner;
}

// A tape's `wait 1000000` headless, with the editor's poll loop, without and with --record (the
// argument): virtual time jumps to the wait's end, so it costs a few polls, not one a retrace.
void HeadlessMillionRetraceWait(benchmark::State& state) {
    char dir[] = "/tmp/vilo-bench-XXXXXX";
    std::unique_ptr<host::RunHost> runner =
        switchOnWithWaits(state, state.range(0) ? dir : nullptr, host::maxTapeWait, 1000);
    if (!runner) return;
    pc98::Regs reset;
    pc98::callInterrupt(0x33, reset);
    pc98::conPrintf("\x1b[>5h\x1b[2Jwaiting\n");
    pollOnce(); // takes the first wait
    for (auto _ : state) {
        const uint64_t end = pc98::retraceCount() + host::maxTapeWait;
        while (pc98::retraceCount() < end) pollOnce();
    }
    state.SetLabel(state.range(0) ? "with --record" : "no recording");
    runner.reset();
    if (state.range(0)) rmdir(dir);
}
BENCHMARK(HeadlessMillionRetraceWait)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);

// One window for the windowed benchmarks, open until the process ends.
host::RunHost* window(std::string& error) {
    static host::Options options;
    static std::unique_ptr<host::RunHost> runner;
    if (!runner) {
        options.scale = 2;
        // A sound device for the beeper even on a machine without one (SDL's dummy driver, whose
        // thread wakes as a real device's does), unless a driver is chosen.
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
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
    cpuShareOfOneCore(state, [&] {
        uint64_t end = link->now() + 4'000'000'000ull;
        while (link->now() < end) pollOnce();
    });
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

// A hair of the growth benchmark: its tip, heading and the phase of its wave.
struct Hair {
    double x = 0, y = 0, heading = 0, phase = 0;
    int colour = 1;
};

void plotLine(pc98::video::Page& page, int x0, int y0, int x1, int y1, int colour) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
        const int x = steps ? x0 + (x1 - x0) * i / steps : x0;
        const int y = steps ? y0 + (y1 - y0) * i / steps : y0;
        if (x >= 0 && x < pc98::screenWidth && y >= 0 && y < pc98::screenHeight)
            pc98::video::setPixel(page, x, y, colour);
    }
}

// Each hair grows by a short line of 3 pixels along a wavy heading.
void growHairs(Hair* hairs, int count, pc98::video::Page& page) {
    for (int i = 0; i < count; ++i) {
        Hair& h = hairs[i];
        h.phase += 0.15;
        h.heading += 0.2 * std::sin(h.phase);
        const double x = h.x + 3 * std::cos(h.heading);
        const double y = h.y + 3 * std::sin(h.heading);
        plotLine(page, static_cast<int>(h.x), static_cast<int>(h.y), static_cast<int>(x),
                 static_cast<int>(y), h.colour);
        h.x = x;
        h.y = y;
    }
}

// Five virtual seconds of 100 hairs growing: each retrace the hairs grow into VRAM and the frame
// is composed and recorded to a GIF. Reports the GIF's size and the time per frame.
void RecordGrowthGif(benchmark::State& state) {
    static host::Options options;
    std::unique_ptr<host::RunHost> runner = host::makeHeadless(options);
    if (!machineWith(*runner)) return state.SkipWithError("machine did not start");
    pc98::outPort(0xA2, 0x0D);
    for (int i = 0; i < 16; ++i) { // the 16 colours at levels 0, 7 and 15
        pc98::outPort(0xA8, static_cast<uint8_t>(i));
        pc98::outPort(0xAA, static_cast<uint8_t>(i & 4 ? 15 : i & 8 ? 7 : 0));
        pc98::outPort(0xAC, static_cast<uint8_t>(i & 2 ? 15 : i & 8 ? 7 : 0));
        pc98::outPort(0xAE, static_cast<uint8_t>(i & 1 ? 15 : i & 8 ? 7 : 0));
    }
    char dir[] = "/tmp/vilo-bench-XXXXXX";
    if (!mkdtemp(dir)) return state.SkipWithError("no temporary folder");
    const std::string path = std::string(dir) + "/growth.gif";
    const uint64_t retraces = static_cast<uint64_t>(std::llround(5 * pc98::frameRate));
    auto image = std::make_unique<pc98::ScreenImage>();
    pc98::video::Page& page = pc98::video::page(0);
    double kilobytes = 0;
    int frames = 0;
    for (auto _ : state) {
        std::memset(page.plane, 0, sizeof page.plane);
        pc98::video::noteWritten(page, 0, pc98::video::planeBytes);
        constexpr int hairCount = 100;
        Hair hairs[hairCount];
        unsigned seed = 1;
        for (Hair& h : hairs) {
            seed = seed * 1103515245 + 12345;
            h.x = 40 + (seed >> 8) % 560;
            h.y = 40 + (seed >> 4) % 320;
            h.heading = (seed % 628) / 100.0;
            h.phase = (seed >> 12) % 7;
            h.colour = 1 + static_cast<int>(seed >> 16) % 15;
        }
        host::GifRecorder recorder;
        std::string error;
        if (!recorder.open(path, error)) return state.SkipWithError(error.c_str());
        for (uint64_t r = 1; r <= retraces; ++r) {
            growHairs(hairs, hairCount, page);
            pc98::composeScreen(*image, pc98::framePhases(r));
            recorder.addFrame(*image, r);
        }
        if (!recorder.finish(retraces + 1, error)) return state.SkipWithError(error.c_str());
        frames = recorder.framesWritten();
        struct stat st;
        kilobytes = stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) / 1024 : 0;
    }
    std::remove(path.c_str());
    rmdir(dir);
    state.counters["gif_kilobytes"] = kilobytes;
    state.counters["gif_frames"] = frames;
    state.counters["seconds_per_frame"] = benchmark::Counter(
        static_cast<double>(retraces),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel("100 hairs growing for 5 virtual seconds, composed and recorded");
}
BENCHMARK(RecordGrowthGif)->Unit(benchmark::kMillisecond);

// The playback growth of 500 hairs with density 99, curl 30 and speed 0: 99 passes of 20 steps,
// 990,000 segments, each a LIO GLINE call through its interrupt and parameter block.
constexpr int benchHairs = 500;
constexpr int benchPasses = 99;
constexpr int benchSegments = benchHairs * growthSteps * benchPasses;

void plantBenchHairs() {
    unsigned seed = 7;
    for (int i = 0; i < benchHairs; ++i) {
        seed = seed * 1103515245 + 12345;
        hairTable[i] = {static_cast<int16_t>(40 + (seed >> 8) % 560),
                        static_cast<int16_t>(30 + (seed >> 4) % 330),
                        0,
                        0,
                        static_cast<int16_t>(40 + (seed >> 12) % 80),
                        static_cast<int16_t>((seed >> 16) % 360)};
    }
    hairCount = benchHairs;
    growthSettings = {benchPasses, 30, 9, 0};
}

// How the bare loop writes a line into the page's four planes.
enum class BareWriter {
    Line,  // the fastest line writer the machine has, the one the LIO uses
    Pixel, // the raster's walk plotting each pixel with setPixel, as the LIO once did
};

void plotPixel(int x, int y, void* page) {
    pc98::video::setPixel(*static_cast<pc98::video::Page*>(page), x, y, 9);
}

// The same segments as the growth passes (same random draws, table and arithmetic), drawn
// straight into the page's four planes. With BareWriter::Line the ratio is what the interrupt,
// its parameter block and the program add.
void bareGrowth(pc98::video::Page& page, BareWriter writer) {
    const pc98::raster::Rect screen = {0, 0, 639, 399};
    for (int pass = 0; pass < benchPasses; ++pass) {
        for (int i = 0; i < benchHairs; ++i) {
            hairTable[i].tipX = hairTable[i].rootX;
            hairTable[i].tipY = hairTable[i].rootY;
        }
        for (int step = 0; step < growthSteps; ++step) {
            for (int i = 0; i < benchHairs; ++i) {
                HairRecord& h = hairTable[i];
                int heading = (h.angle + (pc98::crtRand() % 5 - 2) * 90) % 360;
                if (heading < 0) heading += 360;
                const int n = h.length / 20 + 1;
                const int16_t x =
                    static_cast<int16_t>(h.tipX + ((n * sineTable[heading + 90] + 64) >> 7));
                const int16_t y =
                    static_cast<int16_t>(h.tipY - ((n * sineTable[heading] + 64) >> 7));
                pc98::raster::LineWalk walk;
                if (writer == BareWriter::Pixel)
                    pc98::raster::line(h.tipX, h.tipY, x, y, screen, plotPixel, &page);
                else if (pc98::raster::startLine(h.tipX, h.tipY, x, y, screen, walk))
                    pc98::video::drawLine(page, walk, 9);
                h.tipX = x;
                h.tipY = y;
            }
        }
    }
}

// The program's start-up as far as drawing needs it, and the benchmark's hairs planted.
bool startDrawing() {
    loadProgram();
    if (!lioInstall()) return false;
    lioScreen(3, 0, 0, 1);
    lioColor(0, 0, 2);
    lioClear();
    plantBenchHairs();
    return true;
}

void GrowthPlayback(benchmark::State& state) {
    static host::Options options;
    options.headless = true;
    std::unique_ptr<host::RunHost> runner = host::makeHeadless(options);
    if (!machineWith(*runner)) return state.SkipWithError("machine did not start");
    if (!startDrawing()) return state.SkipWithError("no LIO work area");
    // Each iteration times one run of each, in turn, in CPU time (time the virtual machine lends
    // to others does not count), and both are reported as the best of their runs: a busy spell of
    // the machine slows neither alone.
    double programSeconds = 1e9, bareSeconds = 1e9, pixelSeconds = 1e9;
    for (auto _ : state) {
        pc98::crtSrand(1);
        double t0 = threadCpuSeconds();
        for (int pass = 0; pass < growthSettings.density; ++pass) growPass();
        programSeconds = std::min(programSeconds, threadCpuSeconds() - t0);
        pc98::crtSrand(1);
        t0 = threadCpuSeconds();
        bareGrowth(pc98::video::page(0), BareWriter::Line);
        bareSeconds = std::min(bareSeconds, threadCpuSeconds() - t0);
        pc98::crtSrand(1);
        t0 = threadCpuSeconds();
        bareGrowth(pc98::video::page(0), BareWriter::Pixel);
        pixelSeconds = std::min(pixelSeconds, threadCpuSeconds() - t0);
    }
    // All three draw the same pixels from a cleared page.
    pc98::video::Page& page = pc98::video::page(0);
    auto grown = std::make_unique<pc98::video::Page>();
    std::memset(page.plane, 0, sizeof page.plane);
    pc98::crtSrand(1);
    for (int pass = 0; pass < growthSettings.density; ++pass) growPass();
    std::memcpy(grown->plane, page.plane, sizeof page.plane);
    for (BareWriter writer : {BareWriter::Line, BareWriter::Pixel}) {
        std::memset(page.plane, 0, sizeof page.plane);
        pc98::crtSrand(1);
        bareGrowth(page, writer);
        if (std::memcmp(grown->plane, page.plane, sizeof page.plane) != 0)
            return state.SkipWithError("a bare loop drew other pixels than the growth passes");
    }
    state.SetItemsProcessed(state.iterations() * benchSegments);
    state.counters["segments_per_second"] = benchSegments / programSeconds;
    state.counters["bare_segments_per_second"] = benchSegments / bareSeconds;
    state.counters["times_the_bare_loop"] = programSeconds / bareSeconds;
    // Against the loop that plots each pixel: the measure growth was first held to.
    state.counters["times_the_pixel_loop"] = programSeconds / pixelSeconds;
    state.SetLabel("500 hairs, density 99, curl 30, speed 0: 990,000 segments through LIO GLINE");
}
BENCHMARK(GrowthPlayback)->Iterations(9)->Unit(benchmark::kMillisecond);

// Checkpoints through a session of 520 steps, as an undo keeps them: 500 hairs planted (each its
// guide line and the counter on the menu bar), the density set to 99, then ten growths. Each step
// ends with a checkpoint that shares the chunks equal to the one before. Reports the bytes each
// kind of step adds in chunks, the bytes of the tables a step adds, and the time to take a
// checkpoint and to restore the one before.
void CheckpointSession(benchmark::State& state) {
    static host::Options options;
    options.headless = true;
    options.machine.pace = pc98::Pace::Off;
    std::unique_ptr<host::RunHost> runner = host::makeHeadless(options);
    if (!machineWith(*runner, options.machine)) return state.SkipWithError("machine did not start");
    if (!startDrawing()) return state.SkipWithError("no LIO work area");
    for (auto _ : state) {
        std::vector<pc98::Checkpoint> chain(1);
        if (!pc98::takeCheckpoint(chain[0], nullptr)) return state.SkipWithError("a file is open");
        hairCount = 0;
        growthSettings.density = 1;
        double takeSeconds = 0, takeMax = 0;
        size_t hairBytes = 0, growthBytes = 0;
        size_t tableBytes = 0; // the tables of the blocks and of the checkpoints the steps add
        auto step = [&](size_t& bytes) {
            pc98::Checkpoint c;
            const double t0 = threadCpuSeconds();
            if (!pc98::takeCheckpoint(c, &chain.back())) std::abort();
            const double t = threadCpuSeconds() - t0;
            takeSeconds += t;
            takeMax = std::max(takeMax, t);
            const pc98::Checkpoint& before = chain.back();
            tableBytes += c.blocks.size() * sizeof c.blocks[0];
            for (size_t b = 0; b < c.blocks.size(); ++b) {
                if (c.blocks[b] == before.blocks[b]) continue;
                tableBytes += sizeof *c.blocks[b];
                for (size_t k = 0; k < pc98::checkpointBlockChunks; ++k)
                    if (c.blocks[b]->chunks[k] &&
                        c.blocks[b]->chunks[k] != before.blocks[b]->chunks[k])
                        bytes += c.blocks[b]->chunks[k]->size();
            }
            chain.push_back(std::move(c));
        };
        for (int i = 0; i < benchHairs; ++i) {
            const HairRecord& h = hairTable[i];
            lioLine(h.rootX, h.rootY, h.rootX + h.length / 2, h.rootY - h.length / 2, 14, 0, 0,
                    lioPatternBlock());
            ++hairCount;
            showHairCount();
            step(hairBytes);
        }
        size_t settingBytes = 0;
        growthSettings.density = benchPasses;
        step(settingBytes);
        for (int g = 0; g < 10; ++g) {
            copyPage(picturePage, allPlanes);
            for (int pass = 0; pass < growthSettings.density; ++pass) growPass();
            step(growthBytes);
        }
        // An undo: the checkpoint before the last growth put back in place.
        double t0 = threadCpuSeconds();
        pc98::restoreCheckpoint(chain[chain.size() - 2]);
        const double restoreSeconds = threadCpuSeconds() - t0;
        pc98::ScreenImage* image = new pc98::ScreenImage;
        t0 = threadCpuSeconds();
        pc98::composeNewFrame(*image, pc98::framePhases(0));
        const double composeSeconds = threadCpuSeconds() - t0;
        delete image;
        state.counters["state_bytes"] = static_cast<double>(pc98::checkpointStateBytes());
        state.counters["bytes_per_hair"] = static_cast<double>(hairBytes) / benchHairs;
        state.counters["bytes_density"] = static_cast<double>(settingBytes);
        state.counters["bytes_per_growth"] = static_cast<double>(growthBytes) / 10;
        state.counters["table_bytes_per_step"] =
            static_cast<double>(tableBytes) / static_cast<double>(chain.size() - 1);
        state.counters["take_us_mean"] = 1e6 * takeSeconds / static_cast<double>(chain.size() - 1);
        state.counters["take_us_max"] = 1e6 * takeMax;
        state.counters["restore_us"] = 1e6 * restoreSeconds;
        state.counters["compose_after_restore_us"] = 1e6 * composeSeconds;
        state.counters["chain_bytes"] = static_cast<double>(pc98::checkpointStateBytes() +
                                                            hairBytes + settingBytes + growthBytes);
    }
    state.SetLabel("520 steps: 500 hairs, density 99, ten growths; a checkpoint a step");
}
BENCHMARK(CheckpointSession)->Iterations(1)->Unit(benchmark::kMillisecond);

// The undo history at the menu's wait while the pointer moves: each move changes the screen, so
// each wait reads the screen and compares it with the one the last step left. The picture is the
// same throughout, so no step is taken. Reports the time of one such wait.
void UndoHistoryPointerMoves(benchmark::State& state) {
    static host::Options options;
    options.headless = true;
    std::unique_ptr<host::RunHost> runner = host::makeHeadless(options);
    if (!machineWith(*runner)) return state.SkipWithError("machine did not start");
    if (!startDrawing()) return state.SkipWithError("no LIO work area");
    showMenuBar();
    host::UndoHistory history;
    std::string hostState;
    history.atMenu(hostState); // the session's start
    int x = 0;
    for (auto _ : state) {
        x = x == 639 ? 0 : x + 1;
        runner->deliverMove(x, 200);
        history.atMenu(hostState);
    }
    if (history.undoable() != 0) state.SkipWithError("a pointer's move was taken as a step");
    state.SetLabel("a menu wait after a pointer's move");
}
BENCHMARK(UndoHistoryPointerMoves)->Unit(benchmark::kMicrosecond);

// What the PC-9801's pace adds to headless playback: the growth of the playback benchmark and the
// load of the sample picture, each run with the machine at its pace and as an instant machine,
// in CPU time. The pace is bookkeeping: the virtual clock it moves costs no real time.
void HeadlessPaceOverhead(benchmark::State& state) {
    static host::Options options;
    options.headless = true;
    options.machine.drives = {{'A', VILO_SAMPLES_DIR}};
    double seconds[2] = {1e9, 1e9};
    const pc98::Pace paces[2] = {pc98::Pace::Off, pc98::Pace::PC98};
    uint64_t virtualNs = 0;
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            options.machine.pace = paces[i];
            std::unique_ptr<host::RunHost> runner = host::makeHeadless(options);
            if (!machineWith(*runner, options.machine))
                return state.SkipWithError("machine did not start");
            if (!startDrawing()) return state.SkipWithError("no LIO work area");
            pc98::crtSrand(1);
            const uint64_t start = pc98::timing::now();
            const double t0 = threadCpuSeconds();
            if (loadPicture("A:HEAD") != 15) return state.SkipWithError("no sample picture");
            plantBenchHairs();
            growthSettings.density = 20;
            for (int pass = 0; pass < growthSettings.density; ++pass) growPass();
            seconds[i] = std::min(seconds[i], threadCpuSeconds() - t0);
            if (i == 1) virtualNs = pc98::timing::now() - start;
        }
    }
    state.counters["instant_ms"] = seconds[0] * 1e3;
    state.counters["pc98_ms"] = seconds[1] * 1e3;
    state.counters["overhead_percent"] = 100.0 * (seconds[1] - seconds[0]) / seconds[0];
    state.counters["pc98_virtual_s"] = static_cast<double>(virtualNs) * 1e-9;
    state.SetLabel("target: under 5% more CPU at the PC-9801's pace; sample picture and 200,000 "
                   "segments");
}
BENCHMARK(HeadlessPaceOverhead)->Iterations(5)->Unit(benchmark::kMillisecond);

// One growth pass of 20 hairs at speed 5 in the window, at the PC-9801's pace: each step's
// segments take a few milliseconds of the machine's time, well within a frame, so the 20 steps of
// 5 retrace waits last 100 frames of 1/56.43 s (the first wait ends at the next retrace, so 99
// frames and a part).
void WindowedGrowthPass(benchmark::State& state) {
    std::string error;
    host::RunHost* runner = window(error);
    if (!runner) return state.SkipWithError(("no window: " + error).c_str());
    if (!machineWith(*runner)) return state.SkipWithError("machine did not start");
    if (!startDrawing()) return state.SkipWithError("no LIO work area");
    pc98::outPort(0xA2, 0x0D);
    hairCount = 20;
    // The window's first drawing and its first seconds (about a second in, one frame takes it
    // some 60 ms under Xvfb) are over before a pass is timed: a pass at speed 0, two seconds.
    growthSettings = {1, 5, 15, 0};
    growPass();
    for (int i = 0; i < 120; ++i) waitVsync();
    growthSettings = {1, 5, 15, 5};
    const double seconds = cpuShareOfOneCore(state, [&] { growPass(); });
    const double expected = 100.0 * static_cast<double>(pc98::timing::frameNs) * 1e-9;
    state.counters["pass_seconds"] = seconds;
    state.counters["off_100_frames_percent"] = 100.0 * (seconds - expected) / expected;
    state.SetLabel("targets: within 0.5% of 100 frames, under 5% of one core");
}
BENCHMARK(WindowedGrowthPass)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The editor's screen in the window: the program's start-up for drawing, the menu bar, the mouse
// driver set up and the pointer shown, as runEditor leaves them before its first wait.
bool startEditorScreen(host::RunHost*& runner, std::string& error) {
    runner = window(error);
    if (!runner || !machineWith(*runner)) return false;
    if (!startDrawing()) return false;
    hairCount = 0;
    pc98::outPort(0xA2, 0x0D);
    pc98::conWrite("\x1b[2J\x1b[>5h\x1b[>1h", 14);
    mouseReset();
    mouseConfigure(2);
    mouseSetPosition(320, 200);
    setMouseCursor(1);
    showMenuBar();
    return true;
}

// The editor's wait, as the program runs it: the mouse polled and the keyboard tested until the
// left button or a key, here until four seconds have passed.
void EditorWaitInWindow(benchmark::State& state) {
    std::string error;
    host::RunHost* runner = nullptr;
    if (!startEditorScreen(runner, error))
        return state.SkipWithError(("no window: " + error).c_str());
    const uint64_t settled = runner->now() + 1'000'000'000ull;
    while (runner->now() < settled) {
        mousePoll();
        pc98::conKbhit();
    }
    cpuShareOfOneCore(state, [&] {
        const uint64_t end = runner->now() + 4'000'000'000ull;
        while (runner->now() < end && mouseState.leftDown == 0) {
            mousePoll();
            if (pc98::conKbhit()) break;
        }
    });
    state.SetLabel("target: under 0.5%");
}
BENCHMARK(EditorWaitInWindow)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The completion prompt after a playback, waiting in the window: the message on row 25 with its
// blinking hint, the beeper opened as the window opens it (it has sounded the three bells), the
// mouse polled and the keyboard tested until a key, here until eight seconds have passed. Only the
// hint's blink changes the screen.
void CompletionPromptWaitInWindow(benchmark::State& state) {
    std::string error;
    host::RunHost* runner = nullptr;
    if (!startEditorScreen(runner, error))
        return state.SkipWithError(("no window: " + error).c_str());
    for (int i = 0; i < 3; ++i) runner->bell();
    clearMessageLine();
    setTextAttribute(attrGreen);
    pc98::conPrintf("%s:", "\x8a\xae\x97\xb9\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42");
    setTextAttribute(attrBlinkingWhite);
    pc98::conPrintf("%s", " press a key.");
    setTextAttribute(attrWhite);
    const uint64_t settled = runner->now() + 1'000'000'000ull;
    while (runner->now() < settled) {
        mousePoll();
        pc98::conKbhit();
    }
    cpuShareOfOneCore(state, [&] {
        const uint64_t end = runner->now() + 8'000'000'000ull;
        while (runner->now() < end) {
            mousePoll();
            if (pc98::conKbhit()) break;
        }
    });
    state.SetLabel("target: under 0.5%");
}
BENCHMARK(CompletionPromptWaitInWindow)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Planting's tip wait in the window while the mouse moves one pixel a frame: the desktop's pointer
// warped over the window at every retrace (the window system reports it as a motion), the
// program's pointer polled, the rubber band drawn twice per poll. Also counts the retraces from a
// move to the poll that sees it; the band drawn then shows in the frame of the next retrace.
void TipWaitInWindow(benchmark::State& state) {
    std::string error;
    host::RunHost* runner = nullptr;
    if (!startEditorScreen(runner, error))
        return state.SkipWithError(("no window: " + error).c_str());
    SDL_Window* shown = SDL_GetWindowFromID(1);
    const int16_t rootX = 100, rootY = 100;
    uint64_t moves = 0, retraces = 0, worst = 0, late = 0;
    cpuShareOfOneCore(state, [&] {
        const uint64_t first = pc98::retraceCount();
        const uint64_t end = runner->now() + 4'000'000'000ull;
        uint64_t movedAt = first;
        int target = 200;
        bool seen = true;
        while (runner->now() < end) {
            const uint64_t retrace = pc98::retraceCount();
            if (retrace != movedAt && seen) {
                target = target >= 500 ? 200 : target + 1;
                SDL_WarpMouseInWindow(shown, 2 * target + 1, 2 * 300 + 1); // scale 2
                movedAt = retrace;
                seen = false;
                ++moves;
            }
            mousePoll();
            if (!seen && mouseState.x == target) {
                const uint64_t after = pc98::retraceCount() - movedAt;
                worst = std::max(worst, after);
                late += after > 1;
                seen = true;
            }
            for (int i = 0; i < 2; ++i)
                gdcLine(rootX, rootY, mouseState.x, mouseState.y, 0xFFFF, 2, 0);
        }
        retraces += pc98::retraceCount() - first;
    });
    state.counters["moves_per_retrace"] =
        static_cast<double>(moves) / static_cast<double>(retraces);
    state.counters["moves_seen_a_retrace_late"] = static_cast<double>(late);
    state.counters["worst_retraces_to_see_a_move"] = static_cast<double>(worst);
    state.SetLabel("targets: under 5%, each move seen in the retrace it was made in");
}
BENCHMARK(TipWaitInWindow)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Planting's tip wait in the window with the pointer still: the band drawn and removed at every
// poll leaves each frame as the one shown, so the wait sleeps until the phases change. Reports
// the frames composed after the first second and the polls a retrace.
void TipWaitStillInWindow(benchmark::State& state) {
    std::string error;
    host::RunHost* runner = nullptr;
    if (!startEditorScreen(runner, error))
        return state.SkipWithError(("no window: " + error).c_str());
    const int16_t rootX = 100, rootY = 100;
    uint64_t polls = 0;
    const auto tipWait = [&](uint64_t end) {
        while (runner->now() < end) {
            mousePoll();
            ++polls;
            for (int i = 0; i < 2; ++i)
                gdcLine(rootX, rootY, mouseState.x, mouseState.y, 0xFFFF, 2, 0);
        }
    };
    tipWait(runner->now() + 1'000'000'000ull);
    const uint64_t composed = pc98::framesComposed();
    const uint64_t first = pc98::retraceCount();
    polls = 0;
    cpuShareOfOneCore(state, [&] { tipWait(runner->now() + 4'000'000'000ull); });
    state.counters["frames_composed"] = static_cast<double>(pc98::framesComposed() - composed);
    state.counters["polls_per_retrace"] =
        static_cast<double>(polls) / static_cast<double>(pc98::retraceCount() - first);
    state.SetLabel("target: under 1%");
}
BENCHMARK(TipWaitStillInWindow)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Planting's tip wait headless through a tape's wait, without and with --record (the argument):
// the program polls the mouse, which sleeps to the next retrace, and draws the rubber band and
// removes it again with two CRT BIOS calls, so each retrace costs the program's own drawing; with
// --record every frame also shows the same band as the last. Reports the CPU time a retrace and
// the frames composed after the first.
void HeadlessTipWait(benchmark::State& state) {
    constexpr int waitRetraces = 100000;
    char dir[] = "/tmp/vilo-bench-XXXXXX";
    std::unique_ptr<host::RunHost> runner =
        switchOnWithWaits(state, state.range(0) ? dir : nullptr, waitRetraces, 100);
    if (!runner) return;
    if (!startDrawing()) return state.SkipWithError("no LIO work area");
    pc98::outPort(0xA2, 0x0D);
    pc98::conWrite("\x1b[2J\x1b[>5h\x1b[>1h", 14);
    mouseReset();
    mouseConfigure(2);
    setMouseCursor(1);
    showMenuBar();
    const int rootX = 100, rootY = 100;
    const auto tipWait = [&](uint64_t end) {
        while (pc98::retraceCount() < end) {
            mousePoll();
            for (int i = 0; i < 2; ++i)
                gdcLine(rootX, rootY, mouseState.x, mouseState.y, 0xFFFF, 2, 0);
        }
    };
    tipWait(pc98::retraceCount() + 2); // takes the first wait; the first frames are composed
    uint64_t retraces = 0;
    double seconds = 0;
    const uint64_t composed = pc98::framesComposed();
    for (auto _ : state) {
        const uint64_t first = pc98::retraceCount();
        const double t0 = threadCpuSeconds();
        tipWait(first + waitRetraces);
        seconds += threadCpuSeconds() - t0;
        retraces += pc98::retraceCount() - first;
    }
    state.counters["s_per_million_retraces"] = 1e6 * seconds / static_cast<double>(retraces);
    state.counters["frames_composed"] = static_cast<double>(pc98::framesComposed() - composed);
    state.SetLabel(state.range(0) ? "with --record; target: at most twice the run without"
                                  : "no recording");
    runner.reset();
    if (state.range(0)) rmdir(dir);
}

BENCHMARK(HeadlessTipWait)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
