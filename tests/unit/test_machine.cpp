// The machine's core: the interrupt table and its routines, the address space, ports, retrace
// timing, idle sleeping and frame presentation, the way out, the break, the mouse driver, the
// trace and the runtime's generator and its seed.
#include "fake_host.h"
#include "log_file.h"
#include "pc98/dos_crt.h"
#include "pc98/memory.h"
#include "pc98/pc98.h"
#include "pc98/text_screen.h"
#include "pc98/timing.h"
#include "pc98/trace.h"
#include "pc98/video.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <utility>
#include <vector>

namespace {

using pc98::Regs;

int routineCalls = 0;
void countingRoutine(Regs& r) {
    ++routineCalls;
    r.ax = static_cast<uint16_t>(r.bx + 1);
}

Regs mouse(uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
    Regs r;
    r.ax = function;
    r.cx = cx;
    r.dx = dx;
    pc98::callInterrupt(0x33, r);
    return r;
}

// The program's way of waiting for a retrace: bit 5 of port 60h, first 0 then 1.
int waitVsync() {
    int reads = 0;
    while (++reads, pc98::inPort(0x60) & 0x20) {
    }
    while (++reads, !(pc98::inPort(0x60) & 0x20)) {
    }
    return reads;
}

class Machine : public ::testing::Test {
  protected:
    void SetUp() override { test::powerOn(host); }
    test::FakeHost host;
};

} // namespace

template <int N> void numberedRoutine(Regs& r) {
    r.ax = N;
}
template <int... N>
std::vector<pc98::memory::Routine> numberedRoutines(std::integer_sequence<int, N...>) {
    return {numberedRoutine<N>...};
}

TEST_F(Machine, TheTableOfRoutineBindingsFullEndsTheRunLoudly) {
    int bound = 0;
    testing::internal::CaptureStderr();
    try {
        for (uint16_t off = 0; off < 400; ++off, ++bound)
            pc98::memory::bindRoutine({0x3000, off}, countingRoutine, "test");
        ADD_FAILURE() << "400 more bindings taken";
    } catch (const test::Terminated& t) {
        EXPECT_EQ(t.status, pc98::machineLimitStatus);
    }
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("routine bindings is full"), std::string::npos) << error;
    // The machine's own services hold the rest of the 256.
    EXPECT_GT(bound, 200);
    EXPECT_LT(bound, pc98::memory::maxBindings);
    EXPECT_EQ(pc98::memory::routineAt(pc98::memory::linear(0x3000, bound - 1)), countingRoutine);
}

TEST_F(Machine, InterruptRoutinesPastTheTablesRoomEndTheRunInsteadOfFallingBackToAnIret) {
    const std::vector<pc98::memory::Routine> routines =
        numberedRoutines(std::make_integer_sequence<int, 300>());
    size_t given = 0;
    testing::internal::CaptureStderr();
    try {
        for (pc98::memory::Routine r : routines) {
            const pc98::FarAddress at = pc98::interruptRoutine(r);
            EXPECT_EQ(pc98::memory::routineAt(pc98::memory::linear(at)), r);
            ++given;
        }
        ADD_FAILURE() << "300 interrupt routines given far addresses";
    } catch (const test::Terminated& t) {
        EXPECT_EQ(t.status, pc98::machineLimitStatus);
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("limit"), std::string::npos);
    EXPECT_GT(given, 200u);
}

TEST_F(Machine, VectorsLeadToRoutinesOrToAnIret) {
    pc98::FarAddress at = pc98::interruptRoutine(countingRoutine);
    EXPECT_EQ(pc98::interruptRoutine(countingRoutine).offset,
              at.offset); // same function, same address

    Regs set;
    set.ax = pc98::pair(0x25, 0x60);
    set.ds = at.segment;
    set.dx = at.offset;
    pc98::callInterrupt(0x21, set);

    Regs get;
    get.ax = pc98::pair(0x35, 0x60);
    pc98::callInterrupt(0x21, get);
    EXPECT_EQ(get.es, at.segment);
    EXPECT_EQ(get.bx, at.offset);

    routineCalls = 0;
    Regs call;
    call.bx = 41;
    pc98::callInterrupt(0x60, call);
    EXPECT_EQ(routineCalls, 1);
    EXPECT_EQ(call.ax, 42);

    // A vector the program points at an IRET byte of its own data does nothing.
    uint16_t stub = pc98::reserveStatic(1);
    pc98::pokeByte(pc98::dataSegment(), stub, 0xCF);
    pc98::memory::setVector(0xC5, {pc98::dataSegment(), stub});
    Regs untouched;
    untouched.ax = 0x1234;
    pc98::callInterrupt(0xC5, untouched);
    EXPECT_EQ(untouched.ax, 0x1234);
}

namespace {
int otherCalls = 0;
void otherRoutine(Regs&) {
    ++otherCalls;
}
} // namespace

TEST_F(Machine, AVectorPointedElsewhereOrRoutineReboundTakesEffectAtTheNextCall) {
    const pc98::FarAddress first = pc98::interruptRoutine(countingRoutine);
    const pc98::FarAddress second = pc98::interruptRoutine(otherRoutine);
    routineCalls = otherCalls = 0;
    Regs r;
    pc98::memory::setVector(0x61, first);
    pc98::callInterrupt(0x61, r);
    pc98::memory::setVector(0x61, second); // the program rewrites the vector
    pc98::callInterrupt(0x61, r);
    pc98::pokeWord(0, 0x61 * 4, first.offset); // byte by byte, as a program may
    pc98::pokeWord(0, 0x61 * 4 + 2, first.segment);
    pc98::callInterrupt(0x61, r);
    EXPECT_EQ(routineCalls, 2);
    EXPECT_EQ(otherCalls, 1);
    // A routine bound again at the address the vector points to.
    pc98::memory::bindRoutine(first, otherRoutine, "rebound");
    pc98::callInterrupt(0x61, r);
    EXPECT_EQ(otherCalls, 2);
}

TEST_F(Machine, PlaneSegmentsReachTheAccessPage) {
    pc98::outPort(0xA6, 1);
    pc98::pokeByte(0xA800, 0, 0x80);     // B plane, pixel (0, 0)
    pc98::pokeByte(0xE000, 31999, 0x01); // E plane, pixel (639, 399)
    EXPECT_EQ(pc98::video::pixel(pc98::video::page(1), 0, 0), 1);
    EXPECT_EQ(pc98::video::pixel(pc98::video::page(1), 639, 399), 8);
    EXPECT_EQ(pc98::video::pixel(pc98::video::page(0), 0, 0), 0);
    EXPECT_EQ(pc98::peekByte(0xA800, 0), 0x80);
    pc98::outPort(0xA6, 0);
    EXPECT_EQ(pc98::peekByte(0xA800, 0), 0x00);

    EXPECT_NE(pc98::farPointer(0xB000, 0, 32000), nullptr);
    EXPECT_EQ(pc98::farPointer(0xB000, 1, 32000), nullptr); // past the plane's 32,000 bytes
    EXPECT_EQ(pc98::farPointer(pc98::dataSegment(), 0, 16), pc98::memory::raw() + 0x10000);
}

TEST_F(Machine, PaletteTakesTheLowFourBitsOfEntryAndLevels) {
    pc98::outPort(0xA8, 0x13); // entry 3
    pc98::outPort(0xAA, 0x1F); // green 15
    pc98::outPort(0xAC, 0x07); // red 7
    pc98::outPort(0xAE, 0xF2); // blue 2
    const pc98::video::PaletteLevels& e = pc98::video::paletteEntry(3);
    EXPECT_EQ(e.green, 15);
    EXPECT_EQ(e.red, 7);
    EXPECT_EQ(e.blue, 2);
    EXPECT_EQ(pc98::video::paletteColour(3), 0x77FF22u);
}

TEST_F(Machine, PaletteAndDisplaySwitchChangesAreNewFramesToShow) {
    // A window shows a new frame only when the screen's change count moved.
    struct Write {
        uint16_t port;
        uint8_t value;
        bool changes;
    };
    const Write writes[] = {
        {0xA8, 0x05, false},                      // choosing an entry shows nothing new
        {0xAA, 0x09, true},  {0xAA, 0x09, false}, // the same level again is no change
        {0xAC, 0x01, true},  {0xAE, 0x0F, true},  {0xA2, 0x0D, true},
        {0xA2, 0x0D, false}, {0xA2, 0x0C, true},
    };
    for (const Write& w : writes) {
        const uint64_t before = pc98::screenGeneration();
        pc98::outPort(w.port, w.value);
        EXPECT_EQ(pc98::screenGeneration() != before, w.changes)
            << "port " << std::hex << w.port << " value " << int{w.value};
    }
}

TEST_F(Machine, DisplaySwitchReportsTheSwitchOff) {
    pc98::outPort(0xA2, 0x0D);
    EXPECT_TRUE(pc98::video::displayOn());
    pc98::outPort(0xA2, 0x0C);
    EXPECT_FALSE(pc98::video::displayOn());
    EXPECT_EQ(host.switchOffs, 1);
}

TEST_F(Machine, FramesRunAt5642HzWithFortyLinesOfRetrace) {
    using namespace pc98::timing;
    EXPECT_NEAR(1e9 / static_cast<double>(frameNs), 56.43, 0.01);
    EXPECT_NEAR(static_cast<double>(frameNs - retraceStartNs) / 1e6, 1.611, 0.001);
    EXPECT_FALSE(inRetrace(retraceStartNs - 1));
    EXPECT_TRUE(inRetrace(retraceStartNs));
    EXPECT_FALSE(inRetrace(frameNs));
    EXPECT_EQ(retracesBegun(retraceStartNs - 1), 0u);
    EXPECT_EQ(retracesBegun(retraceStartNs), 1u);
    EXPECT_EQ(nextFlagChange(0), retraceStartNs);
    EXPECT_EQ(nextFlagChange(retraceStartNs), frameNs);
}

TEST(MachinePhases, BlinkShowsSeventyTwoOfNinetySixFramesAndTheCursorTwentyFourOfFortyEight) {
    const struct {
        uint64_t retrace;
        bool blink, cursor;
        uint64_t next;
    } cases[] = {
        {0, true, true, 24},      {1, true, true, 24},     {23, true, true, 24},
        {24, true, false, 48},    {47, true, false, 48},   {48, true, true, 72},
        {71, true, true, 72},     {72, false, false, 96},  {95, false, false, 96},
        {96, true, true, 120},    {143, true, false, 144}, {167, true, true, 168},
        {168, false, false, 192},
    };
    for (const auto& c : cases) {
        const pc98::ComposeOptions o = pc98::framePhases(c.retrace);
        EXPECT_EQ(o.blinkShown, c.blink) << "retrace " << c.retrace;
        EXPECT_EQ(o.cursorShown, c.cursor) << "retrace " << c.retrace;
        EXPECT_EQ(pc98::nextPhaseChange(c.retrace), c.next) << "retrace " << c.retrace;
    }
}

TEST(MachineIdle, AWaitThatMayLastEndsOnTheRetraceWhereThePhasesChange) {
    // A key read from an empty buffer with a host whose idle may last: after the first frame the
    // screen does not change, so each sleep lasts until the next retrace whose phases differ.
    test::FakeHost host;
    host.idleMayLastFlag = true;
    std::vector<uint64_t> wokeAt;
    host.feed = [&host, &wokeAt] {
        wokeAt.push_back(host.time);
        if (wokeAt.size() < 7) return false;
        pc98::pressKey(pc98::Key::Space);
        return true;
    };
    test::powerOn(host);
    EXPECT_EQ(pc98::conGetch(), ' ');
    using pc98::timing::retraceStart;
    const std::vector<uint64_t> expected = {0,
                                            retraceStart(1),
                                            retraceStart(24),
                                            retraceStart(48),
                                            retraceStart(72),
                                            retraceStart(96),
                                            retraceStart(120)};
    EXPECT_EQ(wokeAt, expected);
    EXPECT_EQ(host.frames, 5); // retraces 1, 24, 48, 72 and 96
}

TEST_F(Machine, WaitingForARetraceSleepsInsteadOfSpinning) {
    test::LogFile file(testing::TempDir() + "vsync.trace");
    pc98::trace::attach(file.stream());
    int reads = waitVsync();
    EXPECT_LE(reads, 4);
    EXPECT_EQ(host.time, pc98::timing::retraceStartNs);
    // Called during that retrace it waits for the next one, not the current one.
    reads = waitVsync();
    EXPECT_LE(reads, 4);
    EXPECT_EQ(host.time, pc98::timing::frameNs + pc98::timing::retraceStartNs);
    pc98::trace::close();
    std::ifstream in(testing::TempDir() + "vsync.trace");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "vsync [x2]\n");
}

TEST(MachineLateHost, AWakeUpLaterThanARetraceLastsLosesNoRetrace) {
    // A host that wakes 2 ms late, longer than the 1.6 ms retrace: without care every wait would
    // sleep through the retrace it waits for and end one frame later.
    struct LateHost : test::FakeHost {
        void waitUntil(uint64_t deadline) override {
            FakeHost::waitUntil(deadline > time ? deadline + 2'000'000 : deadline);
        }
    } host;
    test::powerOn(host);
    using pc98::timing::frameNs;
    using pc98::timing::retraceStartNs;
    for (int i = 0; i < 100; ++i) waitVsync();
    EXPECT_GE(host.time, 99 * frameNs + retraceStartNs);
    EXPECT_LT(host.time, 99 * frameNs + retraceStartNs + frameNs / 2);
}

TEST_F(Machine, AnIdleMousePollSleepsUntilTheNextRetraceAndPresentsEachFrameOnce) {
    mouse(0);
    for (int i = 0; i < 10; ++i) mouse(3);
    uint64_t retraces = pc98::timing::retracesBegun(host.time);
    EXPECT_GE(retraces, 8u);
    EXPECT_LE(retraces, 10u);
    EXPECT_LE(static_cast<uint64_t>(host.frames), retraces);
    EXPECT_GE(static_cast<uint64_t>(host.frames), retraces - 1);
}

TEST_F(Machine, FramesShowWhatIsDrawnBetweenTwoCalls) {
    // Like a rubber-band line: drawn and removed between two polls of an idle mouse. Each frame is
    // presented at the end of the first call that began after the retrace, the one that draws.
    std::vector<int> shown;
    struct Recorder : test::FakeHost {
        std::vector<int>* shown;
        void presentFrame() override {
            FakeHost::presentFrame();
            shown->push_back(pc98::text::cell(1, 1).code);
        }
    } recorder;
    recorder.shown = &shown;
    test::powerOn(recorder);
    mouse(0);
    for (int i = 0; i < 20; ++i) {
        mouse(3);
        pc98::conWrite("\x1b[1;1HX", 7); // drawn
        pc98::conWrite("\x1b[1;1H ", 7); // removed
    }
    ASSERT_GE(shown.size(), 15u);
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_EQ(shown[i], 'X') << "frame " << i;
}

TEST_F(Machine, APaletteWrittenInTheRetraceShowsInThatRetracesFrame) {
    // The monitor shows a palette written during the retrace in the field that follows it: the
    // frame of that retrace is presented again, once, before the machine sleeps.
    struct Shown {
        uint64_t retrace;
        int green;
    };
    std::vector<Shown> shown;
    struct Recorder : test::FakeHost {
        std::vector<Shown>* shown;
        void presentFrame() override {
            FakeHost::presentFrame();
            shown->push_back({pc98::retraceCount(), pc98::video::paletteEntry(0).green});
        }
    } recorder;
    recorder.shown = &shown;
    test::powerOn(recorder);
    auto waitForRetraceStart = [] {
        while (pc98::inPort(0x60) & 0x20) {
        }
        while (!(pc98::inPort(0x60) & 0x20)) {
        }
    };
    waitForRetraceStart();
    const uint64_t retrace = pc98::retraceCount();
    pc98::outPort(0xA8, 0);
    pc98::outPort(0xAA, 9);
    pc98::outPort(0xAC, 0);
    pc98::outPort(0xAE, 0);
    waitForRetraceStart(); // sleeps: the frame is presented again first
    ASSERT_GE(shown.size(), 2u);
    const size_t n = shown.size();
    EXPECT_EQ(retrace, shown[n - 2].retrace);
    EXPECT_EQ(0, shown[n - 2].green) << "presented at the start of the retrace";
    EXPECT_EQ(retrace, shown[n - 1].retrace);
    EXPECT_EQ(9, shown[n - 1].green) << "presented again with the level written in the retrace";

    // Written outside a retrace, the level waits for the next retrace's frame; the frame shown
    // is not presented again.
    while (pc98::inPort(0x60) & 0x20) {
    }
    pc98::outPort(0xAA, 3);
    waitForRetraceStart();
    pc98::inPort(0x60); // the first call in the new retrace presents its frame
    EXPECT_EQ(1, std::count_if(shown.begin(), shown.end(),
                               [&](const Shown& f) { return f.retrace == retrace + 1; }));
    auto next = std::find_if(shown.begin(), shown.end(),
                             [&](const Shown& f) { return f.retrace > retrace + 1; });
    ASSERT_NE(shown.end(), next);
    EXPECT_EQ(3, next->green);
}

TEST_F(Machine, NewInputEndsTheIdleAtOnce) {
    mouse(0);
    mouse(3);
    uint64_t before = host.time;
    pc98::mouseMoveTo(700, -5);
    Regs r = mouse(3);
    EXPECT_EQ(host.time, before); // no sleep: the position is new
    EXPECT_EQ(r.cx, 639);
    EXPECT_EQ(r.dx, 0);
    pc98::mouseButton(pc98::MouseButton::Right, true);
    r = mouse(3);
    EXPECT_EQ(r.ax, 0);
    EXPECT_NE(r.bx, 0);
}

TEST_F(Machine, MouseDriverFunctions) {
    int x = 0, y = 0;
    EXPECT_EQ(mouse(0).ax, 0xFFFF);
    EXPECT_FALSE(pc98::pointerShown(x, y));
    mouse(0x12, 2);
    mouse(4, 320, 200);
    EXPECT_TRUE(pc98::takePointerWarp(x, y));
    EXPECT_EQ(x, 320);
    EXPECT_FALSE(pc98::takePointerWarp(x, y));
    mouse(1);
    EXPECT_TRUE(pc98::pointerShown(x, y));
    Regs r = mouse(3);
    EXPECT_EQ(r.cx, 320);
    EXPECT_EQ(r.dx, 200);
    mouse(0); // function 0 also takes the pointer off the screen
    EXPECT_FALSE(pc98::pointerShown(x, y));
}

TEST_F(Machine, TheDriverIsInUseOnceTheProgramHasResetIt) {
    mouse(3);
    mouse(1);
    EXPECT_FALSE(pc98::mouseDriverInUse());
    mouse(0);
    EXPECT_TRUE(pc98::mouseDriverInUse());
    test::powerOn(host);
    EXPECT_FALSE(pc98::mouseDriverInUse());
}

TEST(MachineWithoutMouse, FunctionZeroAnswersZero) {
    test::FakeHost host;
    pc98::Config config;
    config.mouseDriver = false;
    test::powerOn(host, config);
    EXPECT_EQ(mouse(0).ax, 0);
    EXPECT_FALSE(pc98::mouseDriverInUse());
}

namespace {
int wayOutCalls = 0;
void wayOut() {
    ++wayOutCalls;
    pc98::exitProcess(1);
}
int breakCalls = 0;
void breakHandler(Regs&) {
    ++breakCalls;
}
} // namespace

TEST_F(Machine, SwitchingOffRunsTheWayOutOnceAtTheNextCall) {
    wayOutCalls = 0;
    pc98::setWayOut(wayOut);
    pc98::switchOff();
    try {
        pc98::conKbhit();
        FAIL() << "the way out did not end the process";
    } catch (const test::Terminated& t) {
        EXPECT_EQ(t.status, 1);
    }
    EXPECT_EQ(wayOutCalls, 1);
}

TEST_F(Machine, SwitchingOffWithoutAWayOutEndsTheProcess) {
    pc98::switchOff();
    EXPECT_THROW(pc98::outPort(0xA6, 0), test::Terminated);
}

TEST_F(Machine, TheBreakRunsVector23) {
    // DOS's own handler ends the process.
    pc98::breakKey();
    try {
        pc98::conKbhit();
        FAIL() << "the break did not end the process";
    } catch (const test::Terminated& t) {
        EXPECT_EQ(t.status, 130);
    }
    // A handler of the program's absorbs it.
    test::powerOn(host);
    pc98::FarAddress handler = pc98::interruptRoutine(breakHandler);
    Regs set;
    set.ax = pc98::pair(0x25, 0x23);
    set.ds = handler.segment;
    set.dx = handler.offset;
    pc98::callInterrupt(0x21, set);
    breakCalls = 0;
    pc98::breakKey();
    pc98::outPort(0xA6, 0);
    EXPECT_EQ(breakCalls, 1);
}

TEST_F(Machine, StaticsAndTheNearHeapShareTheDataSegment) {
    uint16_t a = pc98::reserveStatic(386);
    uint16_t b = pc98::reserveStatic(3);
    EXPECT_NE(a, 0);
    EXPECT_EQ(b, a + 400); // paragraph aligned
    uint16_t block = pc98::nearAlloc(5136);
    EXPECT_GE(block, pc98::memory::heapStart);
    EXPECT_EQ(pc98::nearAlloc(0xF000), 0); // no room
    EXPECT_EQ(pc98::reserveStatic(0x9000), 0);

    pc98::Config small;
    small.nearHeap = 5000; // too little for a block of 5,136 bytes
    test::powerOn(host, small);
    EXPECT_EQ(pc98::nearAlloc(5136), 0);
    EXPECT_NE(pc98::nearAlloc(4000), 0);
}

TEST_F(Machine, AFixedSeedReplacesTheSeedGiven) {
    pc98::Config config;
    config.fixedSeed = true;
    config.seed = 7;
    test::powerOn(host, config);
    pc98::crtSrand(12345);
    int first[3] = {pc98::crtRand(), pc98::crtRand(), pc98::crtRand()};
    pc98::crtSrand(999);
    for (int v : first) EXPECT_EQ(pc98::crtRand(), v);
    // The generator of the DOS compilers: seed 1 starts 41, 18467, 6334.
    test::powerOn(host);
    pc98::crtSrand(1);
    EXPECT_EQ(pc98::crtRand(), 41);
    EXPECT_EQ(pc98::crtRand(), 18467);
    EXPECT_EQ(pc98::crtRand(), 6334);
}

TEST_F(Machine, TheSeedLastGivenIsReportedAsTheGeneratorTookIt) {
    struct Case {
        bool fixed;
        unsigned fixedSeed;
        unsigned given;
    } cases[] = {{false, 0, 321}, {false, 0, 0}, {true, 7, 321}};
    for (const Case& c : cases) {
        pc98::Config config;
        config.fixedSeed = c.fixed;
        config.seed = c.fixedSeed;
        test::powerOn(host, config);
        unsigned seed = 99;
        EXPECT_FALSE(pc98::lastRandomSeed(seed)) << "no srand since power-on";
        pc98::crtSrand(c.given + 1);
        pc98::crtSrand(c.given);
        const unsigned expected = c.fixed ? c.fixedSeed : c.given;
        EXPECT_TRUE(pc98::lastRandomSeed(seed));
        EXPECT_EQ(seed, expected) << "srand(" << c.given << ")";
    }
}

TEST(Trace, IdenticalNeighboursAreFoldedWithACount) {
    std::string path = testing::TempDir() + "fold.trace";
    test::LogFile file(path);
    pc98::trace::attach(file.stream());
    pc98::trace::line("mouse 3");
    pc98::trace::line("mouse 3");
    pc98::trace::line("mouse 3");
    pc98::trace::line("dos kbstatus -> 00");
    pc98::trace::line("mouse 3");
    const uint8_t bytes[] = {0x1B, '[', '2', 'J', 0x82, 0xA0, 0x07};
    pc98::trace::line("write \"%s\"", pc98::trace::quote(bytes, sizeof bytes).c_str());
    pc98::trace::close();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "mouse 3 [x3]\ndos kbstatus -> 00\nmouse 3\nwrite \"\\e[2Jあ\\a\"\n");
}
