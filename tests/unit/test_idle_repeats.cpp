// A wait for input whose work between polls repeats itself: planting's rubber band, drawn and
// removed again at every poll, shows the same frame at every retrace, so a wait that may last
// sleeps until the phases change or input comes, as one on an unchanged screen does. Work that
// shows something new, or a tape's wait, keeps one poll a retrace.
#include "app/program_load.h"
#include "fake_host.h"
#include "pc98/dos_crt.h"
#include "pc98/machine.h"
#include "pc98/pc98.h"
#include "pc98/timing.h"
#include "pc98/video.h"
#include "platform/crt_line.h"
#include "platform/mouse_calls.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr int rootX = 100, rootY = 100;
constexpr int tipX = 300, tipY = 250;
constexpr uint64_t stillRetraces = 480; // twenty cursor phases

constexpr int movedX = 400, movedY = 300;

// What a frame presented shows at the band's root and at the place the pointer moves to.
struct Shown {
    bool root, moved;
};

// A host whose waits may last, that moves the mouse at a time of its choosing (ending the wait
// then, as the window's does) and notes what each frame presented shows.
struct BandHost : test::FakeHost {
    uint64_t moveAt = ~0ull;
    std::vector<Shown> shown;
    void waitUntil(uint64_t deadline) override {
        if (moveAt > time && moveAt <= deadline) {
            FakeHost::waitUntil(moveAt);
            moveAt = ~0ull;
            pc98::mouseMoveTo(movedX, movedY);
            return;
        }
        FakeHost::waitUntil(deadline);
    }
    void presentFrame() override {
        FakeHost::presentFrame();
        const pc98::video::Page& page = pc98::video::page(0);
        shown.push_back({pc98::video::pixel(page, rootX, rootY) != 0,
                         pc98::video::pixel(page, movedX, movedY) != 0});
    }
};

void band(int x, int y) {
    gdcLine(rootX, rootY, x, y, 0xFFFF, 2, 0);
}

struct WorkCase {
    const char* what;
    bool mayLast;               // the host's waits may last past the next retrace
    std::function<void()> work; // what the program does after each poll
    bool sleepsLong;            // the polls are a few, not one a retrace
};

TEST(IdleRepeats, AWaitSleepsPastRetracesOnlyWhenItsWorkShowsNothingNew) {
    int drawn = 0;
    const WorkCase cases[] = {
        {"the band drawn and removed", true,
         [] {
             band(mouseState.x, mouseState.y);
             band(mouseState.x, mouseState.y);
         },
         true},
        {"the band drawn and removed, waits that may not last", false,
         [] {
             band(mouseState.x, mouseState.y);
             band(mouseState.x, mouseState.y);
         },
         false},
        // Two lines complemented in turn, one at every poll: each frame differs from the last.
        {"the band and another line shown in turn", true,
         [&drawn] {
             band(mouseState.x, mouseState.y);
             band(mouseState.x, mouseState.y);
             gdcLine(rootX, rootY + 200, rootX + 300 * (++drawn % 2), rootY + 250, 0xFFFF, 2, 0);
         },
         false},
        {"the band, and a line longer by a pixel at every poll", true,
         [&drawn] {
             band(mouseState.x, mouseState.y);
             gdcLine(rootX, rootY + 200, rootX + ++drawn, rootY + 200, 0xFFFF, 0, 0);
             band(mouseState.x, mouseState.y);
         },
         false},
        {"text written and removed", true,
         [] {
             pc98::conWrite("\x1b[1;1HX", 7);
             pc98::conWrite("\x1b[1;1H ", 7);
         },
         false},
    };
    for (const WorkCase& c : cases) {
        SCOPED_TRACE(c.what);
        BandHost host;
        host.idleMayLastFlag = c.mayLast;
        test::powerOn(host);
        loadProgram();
        pc98::outPort(0xA2, 0x0D);
        pc98::conWrite("\x1b[>5h\x1b[2J", 9); // the cursor hidden
        mouseReset();
        setMouseCursor(1);
        pc98::mouseMoveTo(tipX, tipY);
        drawn = 0;
        const uint64_t end = pc98::retraceCount() + stillRetraces;
        long polls = 0;
        while (pc98::retraceCount() < end) {
            mousePoll();
            ++polls;
            c.work();
        }
        // One poll a retrace, or one at each phase change (every 24 retraces) and a few more.
        if (c.sleepsLong)
            EXPECT_LE(polls, static_cast<long>(stillRetraces / 24 + 4))
                << "the wait polled about once a retrace";
        else
            EXPECT_GE(polls, static_cast<long>(stillRetraces - 2))
                << "the wait slept past retraces";
    }
}

TEST(IdleRepeats, TheBandShowsInEveryFrameAndAMoveEndsTheSleepAtOnce) {
    BandHost host;
    host.idleMayLastFlag = true;
    test::powerOn(host);
    loadProgram();
    pc98::outPort(0xA2, 0x0D);
    pc98::conWrite("\x1b[>5h\x1b[2J", 9);
    mouseReset();
    setMouseCursor(1);
    pc98::mouseMoveTo(tipX, tipY);
    // Still for 200 retraces, then a move in the middle of a frame.
    using pc98::timing::retraceStart;
    const uint64_t moveAt = retraceStart(pc98::retraceCount() + 200) + 3'000'000;
    host.moveAt = moveAt;
    long polls = 0;
    uint64_t seenAt = 0;
    for (;;) {
        mousePoll();
        ++polls;
        seenAt = host.time;
        band(mouseState.x, mouseState.y);
        band(mouseState.x, mouseState.y);
        if (mouseState.x == movedX) break;
    }
    EXPECT_EQ(seenAt, moveAt) << "the move was seen late";
    EXPECT_LE(polls, 200 / 24 + 4) << "the wait polled about once a retrace";
    ASSERT_FALSE(host.shown.empty());
    const size_t still = host.shown.size() - (host.shown.back().moved ? 1 : 0);
    for (size_t i = 0; i < still; ++i) {
        EXPECT_TRUE(host.shown[i].root) << "frame " << i << " shows no band";
        EXPECT_FALSE(host.shown[i].moved) << "frame " << i << " shows the band moved";
    }
    // The first frame after the move shows the band at its new place.
    for (int i = 0; i < 3 && host.shown.size() == still; ++i) {
        mousePoll();
        band(mouseState.x, mouseState.y);
        band(mouseState.x, mouseState.y);
    }
    ASSERT_GT(host.shown.size(), still) << "no frame after the move";
    EXPECT_TRUE(host.shown[still].root);
    EXPECT_TRUE(host.shown[still].moved) << "the frame after the move shows the band where it was";
}

} // namespace
