// A headless tape's long wait: virtual time goes straight to its end, so the program's input
// polls during it are a handful however long it is; the run ends at the retrace the wait says,
// and a recording of it keeps the exact delays (stopping at the blink phase changes when blinking
// text shows). Waits that would take the clock past its last retrace end the run instead.
#include "host/run/gif_recorder.h"
#include "host/run/headless_host.h"
#include "host/run/options.h"
#include "pc98/dos_crt.h"
#include "pc98/machine.h"
#include "pc98/pc98.h"
#include "temp_dir.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int longWait = host::maxTapeWait; // a million retraces
// Polls that the wait may cost at most: a few, never one a retrace.
constexpr long fewPolls = 100;

uint64_t waitStart = 0;
long polls = 0;

// At the way out (the tape ended): the retraces of the wait and the polls it took.
void reportAtWayOut() {
    if (std::FILE* f = std::fopen("wait.txt", "w")) {
        std::fprintf(f, "%llu %ld\n",
                     static_cast<unsigned long long>(pc98::retraceCount() - waitStart), polls);
        std::fclose(f);
    }
}

struct WaitCase {
    bool record;
    bool blink; // blinking text on the screen: a recording must show its phases
    int retraces;
};

// A stand-in program: shows a line of text with the cursor off, then polls the mouse and the
// keyboard status as the editor does until the tape's end switches the machine off.
[[noreturn]] void runWait(const WaitCase& c) {
    const bool record = c.record;
    host::Options options;
    options.headless = true;
    if (record) options.recordPath = "wait.gif";
    std::unique_ptr<host::RunHost> runner = host::makeHeadless(options);
    std::string error;
    if (!runner->openFiles(error)) std::exit(3);
    host::TapeEvent wait;
    wait.kind = host::TapeEvent::Kind::Wait;
    wait.retraces = c.retraces;
    host::Tape tape;
    tape.steps.push_back({1, {wait}});
    runner->setTape(tape);
    if (!pc98::powerOn(runner->machineConfig(), *runner, error)) std::exit(3);
    pc98::setWayOut(reportAtWayOut);
    pc98::Regs reset;
    pc98::callInterrupt(0x33, reset);
    pc98::conPrintf(c.blink ? "\x1b[>5h\x1b[2J\x1b[5mblinking\n" : "\x1b[>5h\x1b[2Jwaiting\n");
    waitStart = pc98::retraceCount();
    for (;;) {
        ++polls;
        pc98::Regs mouse;
        mouse.ax = 3;
        pc98::callInterrupt(0x33, mouse);
        pc98::Regs key;
        key.ax = pc98::pair(0x0B, 0);
        pc98::callInterrupt(0x21, key);
    }
}

// The frames' delays in hundredths, summed, and the number of frames; false when unreadable.
bool gifDelays(const std::string& path, int64_t& total, int& frames) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return false;
    const bool read = DGifSlurp(gif) == GIF_OK;
    total = 0;
    frames = read ? gif->ImageCount : 0;
    for (int i = 0; i < frames; ++i) {
        GraphicsControlBlock control;
        DGifSavedExtensionToGCB(gif, i, &control);
        total += control.DelayTime;
    }
    DGifCloseFile(gif, &error);
    return read;
}

class HeadlessWaitDeathTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(HeadlessWaitDeathTest, ALongWaitEndsAtItsRetraceAfterAFewPolls) {
    const WaitCase c = GetParam();
    const bool record = c.record;
    test::TempDir dir;
    EXPECT_EXIT(runWait(c), ::testing::ExitedWithCode(1), "");
    unsigned long long retraces = 0;
    long taken = 0;
    std::FILE* f = std::fopen("wait.txt", "r");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fscanf(f, "%llu %ld", &retraces, &taken), 2);
    std::fclose(f);
    EXPECT_EQ(retraces, static_cast<unsigned long long>(c.retraces));
    // Recording blinking text, the sleep stops at each phase change (every 24 retraces).
    const long allowed = fewPolls + (record && c.blink ? 2 * c.retraces / 24 : 0);
    EXPECT_LE(taken, allowed) << "the wait polled about once a retrace";
    if (!record) return;
    // One picture from the first retrace (the first frame presented; the wait began before it)
    // to the one after the end: its whole length in frames of the longest delay, the last
    // holding the rest.
    int64_t total = 0;
    int frames = 0;
    ASSERT_TRUE(gifDelays("wait.gif", total, frames));
    const int64_t expected = host::retraceHundredths(c.retraces + 1 - 1);
    EXPECT_EQ(total, expected);
    if (c.blink)
        // Shown 72 retraces and hidden 24: two pictures in every 96 retraces.
        EXPECT_GE(frames, 2 * (c.retraces / 96));
    else
        EXPECT_EQ(frames, (expected + host::gifMaxDelay - 1) / host::gifMaxDelay);
}

INSTANTIATE_TEST_SUITE_P(Waits, HeadlessWaitDeathTest,
                         ::testing::Values(WaitCase{false, false, longWait},
                                           WaitCase{true, false, longWait},
                                           WaitCase{false, true, longWait},
                                           WaitCase{true, true, 20000}));

// The stand-in program's polls, played with a tape's text read as a stream.
[[noreturn]] void runTapeText(const std::string& text) {
    host::Options options;
    options.headless = true;
    std::unique_ptr<host::RunHost> runner = host::makeHeadless(options);
    std::string error;
    if (!runner->openFiles(error)) std::exit(3);
    runner->setTapeText(text, "long.tape");
    if (!pc98::powerOn(runner->machineConfig(), *runner, error)) std::exit(3);
    pc98::setWayOut(reportAtWayOut);
    pc98::Regs reset;
    pc98::callInterrupt(0x33, reset);
    waitStart = pc98::retraceCount();
    for (;;) {
        pc98::Regs mouse;
        mouse.ax = 3;
        pc98::callInterrupt(0x33, mouse);
    }
}

std::string longWaits(uint64_t count) {
    std::string text;
    for (uint64_t i = 0; i < count; ++i) text += "wait " + std::to_string(longWait) + "\n";
    return text;
}

// Waits up to the last retrace the clock reaches play to their end; the wait that would go past
// it ends the run with status 2 and its line, and nothing of it is played.
TEST(HeadlessClockDeathTest, AWaitPastTheClocksLastRetraceEndsTheRunWithItsLine) {
    test::TempDir dir;
    const uint64_t fitting = pc98::lastRetrace / longWait;
    EXPECT_EXIT(runTapeText(longWaits(fitting)), ::testing::ExitedWithCode(1), "");
    unsigned long long retraces = 0;
    long taken = 0;
    std::FILE* f = std::fopen("wait.txt", "r");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fscanf(f, "%llu %ld", &retraces, &taken), 2);
    std::fclose(f);
    EXPECT_EQ(retraces, fitting * longWait);
    std::remove("wait.txt");
    EXPECT_EXIT(runTapeText(longWaits(fitting + 1)), ::testing::ExitedWithCode(2),
                "^vilo: long.tape:" + std::to_string(fitting + 1) + ": wait " +
                    std::to_string(longWait) + " would end after retrace " +
                    std::to_string(pc98::lastRetrace) +
                    ", the last the machine's clock reaches\n$");
    f = std::fopen("wait.txt", "r");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fscanf(f, "%llu %ld", &retraces, &taken), 2);
    std::fclose(f);
    EXPECT_EQ(retraces, fitting * longWait) << "the refused wait was played";
}

} // namespace
