// Tests of the machine's pace: what each kind of work moves the machine's clock by at the
// PC-9801's pace and with the instant machine, and how the charged time shows in the retrace
// flag and in the frames.
#include <gtest/gtest.h>

#include "dos_calls.h"
#include "fake_host.h"
#include "pc98/pace.h"
#include "pc98/pc98.h"
#include "pc98/timing.h"
#include "temp_dir.h"

#include <fstream>
#include <functional>
#include <string>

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

} // namespace
