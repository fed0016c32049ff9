// The tape's `undo` and `redo` lines, played headless: each is done at the next wait at the
// editor's menu. A session with a step undone leaves the screen (its `shot`) and the scene F8
// saves as the session without the step leaves them. Undone and redone leaves what never undoing
// leaves. The tape --save-input writes of a session with undos replays to the same end.
#include "editor_sessions.h"
#include "host/run/headless_host.h"
#include "host/run/options.h"
#include "host/run/tape.h"
#include "run_in_host.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

using test::fileText;
using test::grown;
using test::hairA;
using test::hairB;
using test::hairC;
const std::string& dropped = test::droppedHair;
const std::string& picture = test::pictureLoaded;
const std::string& yellow = test::yellowHairs;

[[noreturn]] void playTape(const std::string& tapePath, const std::string& savePath) {
    host::Options options = test::editorSessionOptions();
    options.inputTape = tapePath;
    options.saveInputPath = savePath;
    options.screenshotPath = "last.png";
    std::unique_ptr<host::RunHost> runner = host::makeHeadless(options);
    test::runProgramIn(*runner, options);
}

// What a tape leaves: the screen at its `shot`, the scene it saved, and the run's last screen.
// A saved tape holds no shot.
struct Outcome {
    std::string screen, scene, last;
};

Outcome outcomeOfTape(const std::string& tapePath, const std::string& savePath = "") {
    // The tape's end closes the machine: status 1.
    EXPECT_EXIT(playTape(tapePath, savePath), testing::ExitedWithCode(1), "");
    Outcome o{fileText("end.png"), fileText("SCENE.HAI"), fileText("last.png")};
    for (const char* f : {"end.png", "SCENE.HAI", "last.png"}) std::remove(f);
    return o;
}

// The end's screen and scene.
const std::string ending = "move 0 0\nshot end.png\nkey F8\ntext SCENE.HAI\nkey RETURN\n";

Outcome outcomeOf(const std::string& session, const std::string& savePath = "") {
    std::ofstream("session.tape") << yellow + session + ending;
    return outcomeOfTape("session.tape", savePath);
}

const std::string denser = "key F2\nkey UP\nkey UP\nkey RETURN\n";
const std::string red = "key F5\nkey RIGHT\nkey RETURN\n";
const std::string erased = "key F6\nkey RETURN\n";
const std::string saved = "key F8\ntext OTHER.HAI\nkey RETURN\n";

struct TapeCase {
    const char* what;
    std::string withUndo; // tape lines with `undo` and `redo` among them
    std::string without;  // the same session without the step undone, or without the undo
};

void PrintTo(const TapeCase& c, std::ostream* os) {
    *os << c.what;
}

class TapeUndoDeathTest : public testing::TestWithParam<TapeCase> {};

TEST_P(TapeUndoDeathTest, LeavesWhatTheSessionWithoutTheStepLeaves) {
    const TapeCase& c = GetParam();
    test::TempDir dir;
    test::copySamplePicture();
    const Outcome undone = outcomeOf(c.withUndo);
    const Outcome plain = outcomeOf(c.without);
    ASSERT_FALSE(plain.screen.empty());
    ASSERT_FALSE(plain.scene.empty());
    EXPECT_TRUE(undone.screen == plain.screen) << c.what << ": the screens differ";
    EXPECT_EQ(undone.scene, plain.scene) << c.what;
}

// The tape --save-input wrote holds the undos where they were asked, and replays to the end the
// session came to.
TEST_P(TapeUndoDeathTest, TheSavedTapeReplaysToTheSameEnd) {
    const TapeCase& c = GetParam();
    test::TempDir dir;
    test::copySamplePicture();
    const Outcome live = outcomeOf(c.withUndo, "saved.tape");
    const std::string savedTape = fileText("saved.tape");
    ASSERT_NE(savedTape.find("\nundo"), std::string::npos) << savedTape;
    const Outcome replayed = outcomeOfTape("saved.tape");
    ASSERT_FALSE(live.last.empty());
    EXPECT_TRUE(replayed.last == live.last) << c.what << ": the screens differ";
    EXPECT_EQ(replayed.scene, live.scene) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, TapeUndoDeathTest,
    testing::Values(
        TapeCase{"a hair planted", hairA + hairB + "undo\n" + hairC, hairA + hairC},
        TapeCase{"a dropped hair is no step", hairA + dropped + hairB + "undo\n", hairA + dropped},
        TapeCase{"the density", hairA + denser + "undo\n" + hairB, hairA + hairB},
        TapeCase{"the colour", hairA + red + "undo\n" + hairB, hairA + hairB},
        TapeCase{"the hairs erased", hairA + hairB + erased + "undo\n" + hairC,
                 hairA + hairB + hairC},
        TapeCase{"a picture loaded", hairA + picture + "undo\n" + hairB, hairA + hairB},
        TapeCase{"a growth", hairA + grown + "undo\n" + hairB + grown, hairA + hairB + grown},
        TapeCase{"a scene saved", hairA + saved + "undo\n" + hairB, hairA + hairB},
        TapeCase{"undone and redone", hairA + denser + hairB + grown + "undo\nundo\nredo\nredo\n",
                 hairA + denser + hairB + grown},
        TapeCase{"a redo dropped by a new step", hairA + hairB + "undo\n" + hairC + "redo\n",
                 hairA + hairC}));

} // namespace
