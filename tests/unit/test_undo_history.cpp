// The run's undo history, kept by the machine link: a step's checkpoint at each wait at the
// editor's menu, and the undos and redos asked for, done at the next. A session with a step
// undone must leave the screen and the scene F8 saves as the session without the step leaves
// them. The host's own copy of program state goes back with the step.
#include "editor_sessions.h"
#include "host/run/options.h"
#include "host/run/run_host.h"
#include "host/run/tape.h"
#include "pc98/machine.h"
#include "run_in_host.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test::fileText;
using test::grown;
using test::hairA;
using test::hairB;
using test::hairC;
const std::string& dropped = test::droppedHair;
const std::string& picture = test::pictureLoaded;
const std::string& yellow = test::yellowHairs;

// One item of a session: tape steps, or an undo or a redo.
struct Item {
    enum class Kind { Steps, Undo, Redo } kind = Kind::Steps;
    std::vector<host::TapeStep> steps;
};

std::vector<Item> itemsOf(const std::string& text) {
    std::vector<Item> items;
    std::istringstream in(text);
    std::string line, tapeText;
    auto flush = [&] {
        host::Tape tape;
        std::string error;
        if (!host::parseTape(tapeText, tape, error)) std::abort();
        if (!tape.steps.empty()) items.push_back({Item::Kind::Steps, std::move(tape.steps)});
        tapeText.clear();
    };
    while (std::getline(in, line)) {
        if (line != "undo" && line != "redo") {
            tapeText += line + "\n";
            continue;
        }
        flush();
        items.push_back({line == "undo" ? Item::Kind::Undo : Item::Kind::Redo, {}});
    }
    flush();
    return items;
}

// A headless host in virtual time. Its own state, kept with each step, is the last text typed
// (as a window keeps the picture's name typed at F7). A shot writes it beside the screen.
class UndoHost : public host::RunHost {
  public:
    UndoHost(const host::Options& options, std::vector<Item> items)
        : RunHost(options), items_(std::move(items)) {
        keepUndoHistory();
    }
    uint64_t now() override { return time_; }
    void waitUntil(uint64_t deadline) override {
        if (deadline > time_) time_ = deadline;
    }
    void presentFrame() override {}
    bool showsFrames() override { return false; }
    void bell() override { undoHistory().noteBell(); }
    bool inputIdle() override {
        while (next_ < items_.size() && items_[next_].kind != Item::Kind::Steps) {
            if (items_[next_++].kind == Item::Kind::Undo)
                undoHistory().askUndo();
            else
                undoHistory().askRedo();
        }
        if (holdsInputForMenu()) {
            // A session that never comes back to the menu fails.
            if (++held_ > 1000) std::exit(5);
            return false;
        }
        held_ = 0;
        while (next_ < items_.size()) {
            Item& item = items_[next_];
            if (item.kind != Item::Kind::Steps) return false;
            if (step_ == item.steps.size()) {
                ++next_;
                step_ = 0;
                continue;
            }
            bool input = false;
            for (const host::TapeEvent& e : item.steps[step_++].events) {
                if (e.kind == host::TapeEvent::Kind::Shot) {
                    std::string error;
                    if (!saveScreenshot(e.path, error)) std::exit(4);
                    std::ofstream(e.path + ".state") << lastText_;
                    continue;
                }
                if (e.kind == host::TapeEvent::Kind::Text) {
                    lastText_.clear();
                    for (const std::string& c : e.chars) lastText_ += c;
                }
                input = deliverEvent(e) || input;
            }
            endInputBatch();
            if (input) return true;
        }
        deliverClose();
        endInputBatch();
        return true;
    }

  protected:
    void tapeEnded() override {}
    std::string hostState() const override { return lastText_; }
    void restoreHostState(const std::string& state) override { lastText_ = state; }

  private:
    std::vector<Item> items_;
    size_t next_ = 0, step_ = 0;
    uint64_t time_ = 0;
    int held_ = 0;
    std::string lastText_;
};

[[noreturn]] void play(const std::string& session) {
    host::Options options = test::editorSessionOptions();
    UndoHost runner(options, itemsOf(session));
    test::runProgramIn(runner, options);
}

// What a session leaves: the screen at its end, the host's state then, and the scene it saved.
struct Outcome {
    std::string screen, state, scene;
};

Outcome outcomeOf(const std::string& session) {
    // The tape's end closes the machine: status 1.
    EXPECT_EXIT(
        play(yellow + session + "move 0 0\nshot end.png\nkey F8\ntext SCENE.HAI\nkey RETURN\n"),
        testing::ExitedWithCode(1), "");
    Outcome o{fileText("end.png"), fileText("end.png.state"), fileText("SCENE.HAI")};
    for (const char* f : {"end.png", "end.png.state", "SCENE.HAI"}) std::remove(f);
    return o;
}

// Code 26 at the menu: the bell, and nothing else.
const std::string beep = "key CTRL+Z\n";

struct UndoCase {
    const char* what;
    std::string withUndo;
    std::string without;
};

void PrintTo(const UndoCase& c, std::ostream* os) {
    *os << c.what;
}

class UndoHistoryDeathTest : public testing::TestWithParam<UndoCase> {};

TEST_P(UndoHistoryDeathTest, LeavesWhatTheSessionWithoutTheStepLeaves) {
    const UndoCase& c = GetParam();
    test::TempDir dir;
    test::copySamplePicture();
    const Outcome undone = outcomeOf(c.withUndo);
    const Outcome plain = outcomeOf(c.without);
    ASSERT_FALSE(plain.screen.empty());
    ASSERT_FALSE(plain.scene.empty());
    EXPECT_TRUE(undone.screen == plain.screen) << c.what << ": the screens differ";
    EXPECT_EQ(undone.scene, plain.scene) << c.what;
    EXPECT_EQ(undone.state, plain.state) << c.what << ": the host's state";
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, UndoHistoryDeathTest,
    testing::Values(
        UndoCase{"a hair", hairA + hairB + "undo\n" + hairC, hairA + hairC},
        UndoCase{"two hairs", hairA + hairB + hairC + "undo\nundo\n", hairA},
        UndoCase{"a dropped hair is no step", hairA + dropped + hairB + "undo\n", hairA + dropped},
        UndoCase{"a key that only beeps is no step", hairA + hairB + beep + "undo\n" + hairC,
                 hairA + beep + hairC},
        UndoCase{"a picture loaded, and its name", hairA + picture + "undo\n" + hairB,
                 hairA + hairB},
        UndoCase{"a growth", hairA + grown + "undo\n" + hairB + grown, hairA + hairB + grown},
        UndoCase{"more undos than steps, the colour too",
                 hairA + "undo\nundo\nundo\n" + yellow + hairB, hairB},
        UndoCase{"undone and redone", hairA + picture + hairB + "undo\nundo\nredo\nredo\n",
                 hairA + picture + hairB},
        UndoCase{"a redo with nothing undone", hairA + "redo\n" + hairB, hairA + hairB},
        UndoCase{"a redo dropped by a new step", hairA + hairB + "undo\n" + hairC + "redo\n",
                 hairA + hairC}));

} // namespace
