// A frame that looks like the one presented before it is found without composing it: planting's
// rubber band, drawn and removed again at every poll, leaves each frame of a recording as the last.
#include "app/program_load.h"
#include "fake_host.h"
#include "host/run/headless_host.h"
#include "host/run/options.h"
#include "pc98/dos_crt.h"
#include "pc98/machine.h"
#include "pc98/pc98.h"
#include "platform/crt_line.h"
#include "platform/mouse_calls.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr uint16_t blue = 0xA800, red = 0xB000; // two of the plane segments

struct FrameCase {
    const char* what;
    bool blinkingText; // the screen shows blinking text
    std::function<void()> change;
    pc98::ComposeOptions phases; // of the second frame
    bool newFrame;               // the second frame differs from the first
};

pc98::ComposeOptions phases(bool blink, bool cursor) {
    pc98::ComposeOptions o;
    o.blinkShown = blink;
    o.cursorShown = cursor;
    return o;
}

void poke(uint16_t segment, uint16_t offset, uint8_t value) {
    pc98::pokeByte(segment, offset, value);
}

// A frame is reported new exactly when it differs from the last one presented: a screen with
// graphics in two colours, text (with the cursor hidden) and the pointer, presented; a change;
// the next frame. Each case also composes the second frame outright and compares it with the first.
TEST(NewFrame, IsReportedExactlyWhenTheFrameDiffers) {
    const pc98::ComposeOptions lit = phases(true, true);
    const FrameCase cases[] = {
        {"nothing", false, [] {}, lit, false},
        {"a byte written with the value it holds", false, [] { poke(blue, 8000, 0xF0); }, lit,
         false},
        {"a byte changed and written back", false,
         [] {
             poke(blue, 8000, 0x0F);
             poke(blue, 8000, 0xF0);
         },
         lit, false},
        {"a line complemented twice", false,
         [] {
             for (int pass = 0; pass < 2; ++pass)
                 for (uint16_t y = 20; y < 300; ++y) {
                     const uint16_t at = static_cast<uint16_t>(y * 80 + y / 8);
                     poke(red, at, static_cast<uint8_t>(pc98::peekByte(red, at) ^ 0x81));
                 }
         },
         lit, false},
        {"a word written with the value it holds", false,
         [] { pc98::pokeWord(blue, 8000, pc98::peekWord(blue, 8000)); }, lit, false},
        {"bytes rewritten through a far pointer", false,
         [] {
             uint8_t* bytes = pc98::farPointer(blue, 7990, 20);
             for (int i = 0; i < 20; ++i) bytes[i] = bytes[i];
         },
         lit, false},
        {"a byte of page 1 changed", false,
         [] {
             pc98::outPort(0xA6, 1);
             poke(blue, 100, 0xFF);
             pc98::outPort(0xA6, 0);
         },
         lit, false},
        {"one pixel changed", false, [] { poke(blue, 31999, 0x01); }, lit, true},
        {"one pixel changed and one changed and written back far from it", false,
         [] {
             poke(blue, 0, 0x80);
             poke(blue, 20000, 0x10);
             poke(blue, 0, 0x00);
         },
         lit, true},
        {"a palette level written with the level it has", false,
         [] {
             pc98::outPort(0xA8, 0);
             pc98::outPort(0xAA, 0);
         },
         lit, false},
        {"a palette level changed and written back", false,
         [] {
             pc98::outPort(0xA8, 0);
             pc98::outPort(0xAA, 9);
             pc98::outPort(0xAA, 0);
         },
         lit, false},
        {"a palette level changed", false,
         [] {
             pc98::outPort(0xA8, 0);
             pc98::outPort(0xAA, 9);
         },
         lit, true},
        {"the display switched off", false, [] { pc98::outPort(0xA2, 0x0C); }, lit, true},
        {"text written", false, [] { pc98::conWrite("\x1b[10;10Hx", 10); }, lit, true},
        {"the pointer moved", false, [] { pc98::mouseMoveTo(201, 150); }, lit, true},
        {"the pointer hidden", false,
         [] {
             pc98::Regs r;
             r.ax = 2;
             pc98::callInterrupt(0x33, r);
         },
         lit, true},
        {"the blink phase changed with no blinking text", false, [] {}, phases(false, true), false},
        {"the cursor phase changed with the cursor hidden", false, [] {}, phases(true, false),
         false},
        {"the blink phase changed with blinking text", true, [] {}, phases(false, true), true},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::FakeHost host;
        test::powerOn(host);
        pc98::outPort(0xA2, 0x0D); // the display on
        pc98::outPort(0xA8, 1);    // colour 1 red
        pc98::outPort(0xAC, 15);
        for (uint16_t i = 7000; i < 9000; ++i) poke(blue, i, 0xF0);
        pc98::conWrite("\x1b[>5h\x1b[2Jtext", 12); // the cursor hidden
        if (c.blinkingText) pc98::conWrite("\x1b[5mblinking\x1b[0m", 17);
        pc98::Regs r;
        pc98::callInterrupt(0x33, r); // the driver reset
        r.ax = 1;
        pc98::callInterrupt(0x33, r); // the pointer shown
        pc98::mouseMoveTo(200, 150);
        auto first = std::make_unique<pc98::ScreenImage>();
        auto second = std::make_unique<pc98::ScreenImage>();
        ASSERT_TRUE(pc98::composeNewFrame(*first, lit)) << "the first frame";
        c.change();
        std::memset(second->pixels, 0, sizeof second->pixels);
        const uint64_t composed = pc98::framesComposed();
        const bool reported = pc98::composeNewFrame(*second, c.phases);
        EXPECT_EQ(reported, c.newFrame);
        EXPECT_EQ(pc98::framesComposed() - composed, reported ? 1u : 0u);
        pc98::composeScreen(*second, c.phases);
        const bool differs = std::memcmp(first->pixels, second->pixels, sizeof first->pixels) != 0;
        EXPECT_EQ(differs, c.newFrame) << "the case's frames differ: " << differs;
    }
}

// Planting's tip wait as the program runs it: the mouse polled (which sleeps to the next retrace
// when nothing is new), the band from the root to the pointer drawn and removed in complement mode.
void tipWait(uint64_t retraces) {
    const uint64_t end = pc98::retraceCount() + retraces;
    while (pc98::retraceCount() < end) {
        mousePoll();
        for (int i = 0; i < 2; ++i) gdcLine(100, 100, mouseState.x, mouseState.y, 0xFFFF, 2, 0);
    }
}

TEST(HeadlessTipWait, ARecordingComposesNoFrameWhileThePointerStaysStill) {
    test::TempDir dir;
    host::Options options;
    options.headless = true;
    options.recordPath = "tip.gif";
    std::unique_ptr<host::RunHost> runner = host::makeHeadless(options);
    std::string error;
    ASSERT_TRUE(runner->openFiles(error)) << error;
    host::TapeEvent wait;
    wait.kind = host::TapeEvent::Kind::Wait;
    wait.retraces = 100000;
    host::Tape tape;
    tape.steps.push_back({1, {wait}});
    runner->setTape(tape);
    ASSERT_TRUE(pc98::powerOn(runner->machineConfig(), *runner, error)) << error;
    loadProgram();
    pc98::outPort(0xA2, 0x0D); // the display on
    pc98::conWrite("\x1b[>5h\x1b[2J", 9);
    mouseReset();
    runner->deliverMove(300, 250);
    setMouseCursor(1);
    tipWait(3); // the first frames, with the band and the pointer
    const uint64_t still = pc98::framesComposed();
    tipWait(200);
    EXPECT_EQ(pc98::framesComposed() - still, 0u)
        << "frames composed in 200 retraces of the same band";
    // The pointer moves: the band goes with it, and the frame is new.
    runner->deliverMove(320, 260);
    const uint64_t moved = pc98::framesComposed();
    tipWait(3);
    EXPECT_GE(pc98::framesComposed() - moved, 1u) << "the frame after a move was not composed";
    runner.reset();
}

} // namespace
