// Tests of the machine's pace: what each kind of work moves the machine's clock by at the
// PC-9801's pace and with the instant machine, and how the charged time shows in the retrace
// flag and in the frames.
#include <gtest/gtest.h>

#include "dos_calls.h"
#include "fake_host.h"
#include "pc98/memory.h"
#include "pc98/pace.h"
#include "pc98/pc98.h"
#include "pc98/timing.h"
#include "temp_dir.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

const pc98::pace::CostTable& costs = pc98::pace::pc98Costs;

// A CRT BIOS line (INT 18h function 47h) in complement mode, with its block in the data segment.
void gdcLine(int x1, int y1, int x2, int y2) {
    const uint16_t ds = pc98::dataSegment(), block = 0x0400;
    for (int i = 0; i < 74; ++i) pc98::pokeByte(ds, static_cast<uint16_t>(block + i), 0);
    pc98::pokeByte(ds, block + 2, 1);
    pc98::pokeWord(ds, block + 8, static_cast<uint16_t>(x1));
    pc98::pokeWord(ds, block + 10, static_cast<uint16_t>(y1));
    pc98::pokeWord(ds, block + 22, static_cast<uint16_t>(x2));
    pc98::pokeWord(ds, block + 24, static_cast<uint16_t>(y2));
    pc98::pokeWord(ds, block + 32, 0xFFFF);
    pc98::pokeByte(ds, block + 40, 1);
    pc98::Regs r;
    r.ax = 0x4700;
    r.cx = 0xA000;
    r.ds = ds;
    r.bx = block;
    pc98::callInterrupt(0x18, r);
}

// A DOS read of `count` bytes from an open handle into the data segment.
void dosRead(uint16_t handle, uint16_t count) {
    pc98::Regs r;
    r.ax = pc98::pair(0x3F, 0);
    r.bx = handle;
    r.cx = count;
    r.ds = pc98::dataSegment();
    r.dx = test::dataOffset;
    pc98::callInterrupt(0x21, r);
}

TEST(Pace, EachKindOfWorkMovesTheClockByItsCost) {
    test::TempDir dir;
    std::ofstream("PLANE.B1", std::ios::binary) << std::string(1000, 'x');
    const uint16_t ds = pc98::dataSegment();
    const struct {
        const char* what;
        std::function<void()> work;
        uint64_t cost;
    } cases[] = {
        {"OUT to the access page", [] { pc98::outPort(0xA6, 0); }, costs.portWrite},
        {"IN from a port with nothing", [] { pc98::inPort(0x42); }, costs.portRead},
        {"a VRAM byte read", [] { pc98::peekByte(0xA800, 100); }, costs.vramRead},
        {"a VRAM byte write", [] { pc98::pokeByte(0xE000, 7, 1); }, costs.vramWrite},
        {"a VRAM word write at an even offset: one bus cycle",
         [] { pc98::pokeWord(0xB000, 80, 0x1234); }, costs.vramWrite},
        {"a VRAM word read at an odd offset: two bus cycles", [] { pc98::peekWord(0xB800, 81); },
         2 * costs.vramRead},
        {"a word read over the plane's end: two byte reads", [] { pc98::peekWord(0xA800, 31999); },
         2 * costs.vramRead},
        {"the data segment, a byte and a word",
         [ds] {
             pc98::pokeByte(ds, 10, 1);
             pc98::pokeWord(ds, 12, 2);
         },
         0},
        {"a CRT BIOS line of 11 pixels", [] { gdcLine(10, 10, 20, 15); },
         costs.gdcCall + 11 * costs.gdcPixel},
        {"a CRT BIOS line off the screen", [] { gdcLine(-50, -50, -10, -20); }, costs.gdcCall},
        {"a DOS read of a file's 1000 bytes",
         [] {
             const test::DosResult opened = test::dosOpenOrCreate(0x3D, "PLANE.B1");
             ASSERT_FALSE(opened.failed);
             dosRead(opened.ax, 4000);
         },
         costs.dosReadCall + 1000 * costs.dosReadByte},
    };
    for (const pc98::Pace pace : {pc98::Pace::PC98, pc98::Pace::Off}) {
        for (const auto& c : cases) {
            test::FakeHost host;
            pc98::Config config;
            config.pace = pace;
            test::powerOn(host, config);
            const uint64_t before = pc98::timing::now();
            c.work();
            const uint64_t expected = pace == pc98::Pace::Off ? 0 : c.cost;
            EXPECT_EQ(expected, pc98::timing::now() - before)
                << c.what << (pace == pc98::Pace::Off ? " (instant machine)" : "");
        }
    }
}

// Work charged is time passed: the retrace flag follows the clock, and a retrace that began
// during the work is presented as the call that saw it ends, when the host's clock has caught up
// with the machine's.
TEST(Pace, ChargedWorkMovesTheRetraceFlagAndPresentsTheFramesItSpans) {
    test::FakeHost host;
    test::powerOn(host);
    std::vector<uint64_t> presentedAt;
    host.onFrame = [&] {
        presentedAt.push_back(host.time);
        EXPECT_EQ(host.time, pc98::timing::now()) << "the host's clock lags at a frame";
    };
    EXPECT_EQ(0, pc98::inPort(0x60) & 0x20);
    // Port writes until the first retrace has begun: its frame comes with the next call.
    const uint64_t start = pc98::timing::now();
    uint64_t writes = 0;
    while (!pc98::timing::inRetrace(pc98::timing::now())) {
        pc98::outPort(0xA6, 0);
        ++writes;
    }
    EXPECT_EQ((pc98::timing::retraceStartNs - start + costs.portWrite - 1) / costs.portWrite,
              writes);
    EXPECT_TRUE(presentedAt.empty());
    EXPECT_EQ(0x20, pc98::inPort(0x60) & 0x20);
    ASSERT_EQ(1u, presentedAt.size());
    EXPECT_GE(presentedAt[0], pc98::timing::retraceStartNs);
    // Five frames of VRAM reads: each retrace passed is presented once, as it passes.
    const uint64_t reads = 5 * pc98::timing::frameNs / costs.vramRead;
    for (uint64_t i = 0; i < reads; ++i) {
        pc98::peekByte(0xA800, 0);
        pc98::outPort(0xA6, 0);
    }
    EXPECT_GE(presentedAt.size(), 5u);
    for (size_t i = 1; i < presentedAt.size(); ++i)
        EXPECT_EQ(i + 1, pc98::timing::retracesBegun(presentedAt[i])) << "frame " << i;
}

// INT calls, each from its start to its end in the machine's time.
struct Call {
    uint64_t began, ended;
};
std::vector<Call> calls;

void callTimed(uint8_t vector) {
    const uint64_t began = pc98::timing::now();
    pc98::Regs r;
    pc98::callInterrupt(vector, r);
    calls.push_back({began, pc98::timing::now()});
}

// Work as a LIO call drawing many lines would do: a fifth of a frame.
void drawing(pc98::Regs&) {
    pc98::pace::charge(pc98::timing::frameNs / 5);
}

// A routine that calls another in the middle of its work, as DOS calls the break routine.
void nesting(pc98::Regs&) {
    pc98::pace::charge(pc98::timing::frameNs / 5);
    callTimed(0x61);
    pc98::pace::charge(pc98::timing::frameNs / 5);
}

// A retrace is presented as the first call that began after it ends, once, whether the calls
// follow one another or one is made inside another. The calls that begin with every retrace
// presented present nothing.
TEST(Pace, AnInterruptCallPresentsTheRetracesThatBeganBeforeItAsItEnds) {
    const struct {
        uint8_t vector;
        const char* what;
    } cases[] = {{0x61, "calls one after another"}, {0x62, "calls one inside another"}};
    for (const auto& c : cases) {
        test::FakeHost host;
        test::powerOn(host);
        std::vector<uint64_t> presentedAt;
        host.onFrame = [&] { presentedAt.push_back(pc98::timing::now()); };
        pc98::memory::setVector(0x61, pc98::interruptRoutine(drawing));
        pc98::memory::setVector(0x62, pc98::interruptRoutine(nesting));
        calls.clear();
        // The sixth retrace begins during the last call: no call begins after it.
        while (pc98::timing::now() < pc98::timing::retraceStart(6)) callTimed(c.vector);
        ASSERT_EQ(5u, presentedAt.size()) << c.what;
        for (size_t f = 0; f < presentedAt.size(); ++f) {
            uint64_t firstEnd = ~uint64_t{0};
            for (const Call& call : calls)
                if (call.began >= pc98::timing::retraceStart(f + 1))
                    firstEnd = std::min(firstEnd, call.ended);
            EXPECT_EQ(firstEnd, presentedAt[f]) << c.what << ", frame " << f + 1;
        }
    }
}

// A real-time host: its clock moves on while it presents a frame, as a window's does while it
// draws one.
struct DrawingHost : test::FakeHost {
    DrawingHost() { maxStillWaits = 100000; } // a late host's waits are for times passed
    uint64_t drawNs = 0;
    std::vector<uint64_t> presentedAt; // the machine's time at each frame
    void presentFrame() override {
        FakeHost::presentFrame();
        presentedAt.push_back(pc98::timing::now());
        time += drawNs;
    }
};

// VRAM reads and port writes until a millisecond before the eleventh retrace: a frame is
// presented as the call that saw its retrace ends, ten in all.
void tenFramesOfWork() {
    const uint64_t end = pc98::timing::retraceStart(11) - 1'000'000;
    while (pc98::timing::now() < end) {
        pc98::peekByte(0xA800, 0);
        pc98::outPort(0xA6, 0);
    }
}

// The host's drawing overlaps the machine's work, as the monitor's does the CPU's: work of ten
// frames takes ten frames of the host's time however long each frame takes it to draw, as long as
// it draws one in less than a frame (here less than the work's last millisecond's part); each
// frame still comes at its retrace of the machine's time.
TEST(Pace, TheHostsTimeBetweenItsWaitsIsNotTheMachines) {
    using pc98::timing::frameNs;
    for (const uint64_t drawNs : {uint64_t{0}, frameNs / 4, frameNs * 9 / 10 - 1'000'000}) {
        DrawingHost host;
        host.drawNs = drawNs;
        test::powerOn(host);
        tenFramesOfWork();
        const uint64_t end = pc98::timing::now();
        pc98::timing::settle();
        EXPECT_EQ(end, pc98::timing::now()) << "drawing " << drawNs << " ns a frame";
        EXPECT_EQ(end, host.time) << "drawing " << drawNs << " ns a frame";
        ASSERT_EQ(10u, host.presentedAt.size()) << "drawing " << drawNs << " ns a frame";
        for (size_t i = 0; i < host.presentedAt.size(); ++i)
            EXPECT_EQ(i + 1, pc98::timing::retracesBegun(host.presentedAt[i]))
                << "drawing " << drawNs << " ns a frame: frame " << i;
    }
}

// A host that falls behind (it draws a frame in more than a frame, or it was suspended) catches
// up by not sleeping at the retraces it is late for, but by no more than maxLagNs: beyond that
// the machine gives the time up and goes on from the host's time.
TEST(Pace, AHostThatFellBehindCatchesUpByAtMostTheLagAllowed) {
    using pc98::timing::frameNs;
    using pc98::timing::maxLagNs;
    const struct {
        const char* what;
        uint64_t drawNs;
        uint64_t suspendNs;
    } cases[] = {
        {"a frame drawn in two", 2 * frameNs, 0},
        {"suspended for ten seconds", 0, 10'000'000'000ull},
    };
    for (const auto& c : cases) {
        DrawingHost host;
        test::powerOn(host);
        host.drawNs = c.drawNs;
        host.time += c.suspendNs;
        // Sixty retraces waited for by polling the flag, as the program's vsync wait does.
        int flags = 0;
        uint8_t last = pc98::inPort(0x60) & 0x20;
        while (flags < 120) {
            const uint8_t flag = pc98::inPort(0x60) & 0x20;
            if (flag != last) ++flags;
            last = flag;
        }
        const uint64_t machine = pc98::timing::now();
        EXPECT_LE(machine, host.time) << c.what;
        EXPECT_LE(host.time - machine, maxLagNs + c.drawNs) << c.what << ": too far behind";
        if (c.suspendNs > 0) {
            EXPECT_GE(machine, c.suspendNs - maxLagNs + 59 * frameNs) << c.what;
            EXPECT_LE(machine, c.suspendNs + 61 * frameNs) << c.what;
        }
    }
}

} // namespace
