// The beeper on SDL's dummy audio driver: the device runs only while a tone plays, and is closed
// after a second of silence when the caller may take the time.
#include "host/window/audio.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class BeeperTest : public testing::Test {
  protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) GTEST_SKIP() << SDL_GetError();
        beeper.open();
        if (!beeper.available()) GTEST_SKIP() << "no dummy audio device";
    }
    void TearDown() override {
        beeper.close();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    host::Beeper beeper;
};

TEST_F(BeeperTest, DeviceRunsOnlyWhileATonePlays) {
    EXPECT_FALSE(beeper.playing());
    EXPECT_TRUE(beeper.opened());
    beeper.beep(1000);
    EXPECT_TRUE(beeper.playing());
    // Halfway through the 100 ms tone it still plays, and says how long it has left.
    const int64_t left = beeper.settle(1050, false);
    EXPECT_GT(left, 0);
    EXPECT_TRUE(beeper.playing());
    const uint64_t played = 1050 + static_cast<uint64_t>(left);
    EXPECT_EQ(beeper.settle(played, true), 1000);
    EXPECT_FALSE(beeper.playing());
    EXPECT_TRUE(beeper.opened());
    // A second later the paused device is closed, but only when the caller may take the time
    // (closing joins SDL's audio thread): not while the program draws or waits for a retrace.
    EXPECT_EQ(beeper.settle(played + 1000, false), -1);
    EXPECT_TRUE(beeper.opened());
    EXPECT_EQ(beeper.settle(played + 1000, true), -1);
    EXPECT_FALSE(beeper.opened());
    beeper.beep(played + 5000);
    EXPECT_TRUE(beeper.opened());
    EXPECT_TRUE(beeper.playing());
}

TEST_F(BeeperTest, BeepsInARowPlayAsOneLongerTone) {
    beeper.beep(0);
    const int64_t one = beeper.settle(0, false);
    beeper.beep(0);
    beeper.beep(0);
    const int64_t three = beeper.settle(0, false);
    EXPECT_EQ(three - one, 200);
    beeper.settle(static_cast<uint64_t>(three) - 1, false);
    EXPECT_TRUE(beeper.playing());
    // A beep after the pause starts the device again.
    beeper.settle(static_cast<uint64_t>(three), false);
    EXPECT_FALSE(beeper.playing());
    beeper.beep(static_cast<uint64_t>(three) + 500);
    EXPECT_TRUE(beeper.playing());
}

} // namespace
