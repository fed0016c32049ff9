// The kept sessions: their folder, the input a resume leaves out, the options read back from the
// comment lines, the names and the pruning to the newest few, a file written in place step by
// step, and what --resume refuses.
#include "host/run/options.h"
#include "host/run/sessions.h"
#include "host/run/tape.h"
#include "host/run/tape_writer.h"
#include "scoped_env.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The steps of a tape, one line each, as the tape writer formats them.
std::string stepsText(const host::Tape& tape) {
    std::string out;
    for (const host::TapeStep& step : tape.steps) out += host::formatStep(step.events) + "\n";
    return out;
}

TEST(Sessions, TheFolderIsInTheStateHome) {
    struct Case {
        const char* state;
        const char* home;
        const char* folder;
    };
    const Case cases[] = {
        {"/state", "/home/me", "/state/vilo/sessions"},
        {"relative", "/home/me", "/home/me/.local/state/vilo/sessions"},
        {nullptr, "/home/me", "/home/me/.local/state/vilo/sessions"},
        {"", "/home/me", "/home/me/.local/state/vilo/sessions"},
        {nullptr, nullptr, ""},
        {"/state", nullptr, "/state/vilo/sessions"},
    };
    for (const Case& c : cases) {
        test::ScopedEnv state("XDG_STATE_HOME", c.state);
        test::ScopedEnv home("HOME", c.home);
        EXPECT_EQ(host::sessionFolder(), c.folder)
            << "XDG_STATE_HOME " << (c.state ? c.state : "unset") << ", HOME "
            << (c.home ? c.home : "unset");
    }
}

// What a resume replays of a session file: everything but the input that ended it, and nothing
// of a line cut short or refused.
TEST(Sessions, AResumeLeavesOutTheInputThatEndedTheSession) {
    struct Case {
        const char* name;
        const char* file;
        const char* replayed;
    };
    const Case cases[] = {
        {"ESC at the menu", "key F5\nwait 3\nkey ESC\n# session ended: exit\n", "key F5\nwait 3\n"},
        {"ESC among moves", "move 1 1; key ESC; move 2 2\n# session ended: exit\n",
         "move 1 1; move 2 2\n"},
        {"RETURN after F10", "key F10\nkey RETURN\nmove 5 5\n# session ended: exit\n",
         "key F10\nmove 5 5\n"},
        {"typed text", "key F8\ntext AB\n# session ended: exit\n", "key F8\ntext A\n"},
        {"the close button", "key F5\nclose\n# session ended: close\n", "key F5\n"},
        {"a close beside a move", "move 3 3; close\n# session ended: close\n", "move 3 3\n"},
        {"a signal: no close to leave out", "key F5\nkey ESC\n# session ended: close\n",
         "key F5\nkey ESC\n"},
        {"cut off", "key F5\nkey ESC\n", "key F5\nkey ESC\n"},
        {"cut mid-line", "key F5\nkey F1", "key F5\n"},
        {"cut after the newline", "key F5\n", "key F5\n"},
        {"a line refused", "key F5\nkey BOGUS\nkey F6\n", "key F5\n"},
        {"nothing but comments", "# session drive A=/x\n", ""},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        writeFile("s.tape", std::string("# vilo input tape; replay: vilo --headless --seed 1 "
                                        "--input s.tape\n") +
                                c.file);
        host::KeptSession session;
        std::string error;
        ASSERT_TRUE(host::readSession("s.tape", session, error)) << c.name << ": " << error;
        EXPECT_EQ(stepsText(session.tape), c.replayed) << c.name;
    }
}

// The options a session ran with, written as its comment lines and read back.
TEST(Sessions, TheCommentLinesGiveBackTheSessionsOptions) {
    test::TempDir dir;
    std::filesystem::create_directory("pictures");
    struct Case {
        const char* name;
        void (*set)(host::Options&);
        bool (*check)(const host::KeptSession&);
    };
    const Case cases[] = {
        {"the defaults", [](host::Options&) {},
         [](const host::KeptSession& s) {
             return s.machine.pace == pc98::Pace::PC98 && s.machine.mouseDriver &&
                    s.machine.nearHeap == 0x8000 && !s.userDrive && s.machine.driveFree.empty();
         }},
        {"pace off", [](host::Options& o) { o.machine.pace = pc98::Pace::Off; },
         [](const host::KeptSession& s) { return s.machine.pace == pc98::Pace::Off; }},
        {"no mouse", [](host::Options& o) { o.machine.mouseDriver = false; },
         [](const host::KeptSession& s) { return !s.machine.mouseDriver; }},
        {"near heap", [](host::Options& o) { o.machine.nearHeap = 1234; },
         [](const host::KeptSession& s) { return s.machine.nearHeap == 1234u; }},
        {"user drive", [](host::Options& o) { o.userDrive = true; },
         [](const host::KeptSession& s) { return s.userDrive; }},
        {"scene folder", [](host::Options& o) { o.machine.findBesideTextFiles = true; },
         [](const host::KeptSession& s) { return s.machine.findBesideTextFiles; }},
        {"drive free",
         [](host::Options& o) {
             o.machine.driveFree.push_back({'B', 4096});
         },
         [](const host::KeptSession& s) {
             return s.machine.driveFree.size() == 1 && s.machine.driveFree[0].letter == 'B' &&
                    s.machine.driveFree[0].bytes == 4096;
         }},
        {"a drive and the samples beneath",
         [](host::Options& o) {
             o.machine.drives.push_back({'A', "pictures"});
             o.machine.lowerDrives.push_back({'A', "/usr/share/vilo samples"});
         },
         [](const host::KeptSession& s) {
             return s.machine.drives.size() == 1 && s.machine.drives[0].letter == 'A' &&
                    s.machine.drives[0].directory.ends_with("/pictures") &&
                    s.machine.drives[0].directory[0] == '/' && s.machine.lowerDrives.size() == 1 &&
                    s.machine.lowerDrives[0].directory == "/usr/share/vilo samples";
         }},
    };
    for (const Case& c : cases) {
        host::Options options;
        c.set(options);
        std::string text = "# vilo input tape; replay: vilo --headless --seed 4660 --input s\n";
        for (const std::string& line : host::sessionComments(options)) text += "#" + line + "\n";
        text += "key F5\n";
        writeFile("s.tape", text);
        host::KeptSession session;
        std::string error;
        ASSERT_TRUE(host::readSession("s.tape", session, error)) << c.name << ": " << error;
        EXPECT_TRUE(c.check(session)) << c.name << ":\n" << text;
        EXPECT_TRUE(session.machine.fixedSeed && session.machine.seed == 4660u) << c.name;
        // Drive A: is always named, the current folder when nothing maps it.
        ASSERT_FALSE(session.machine.drives.empty()) << c.name;
        if (options.machine.drives.empty()) {
            EXPECT_EQ(session.machine.drives[0].directory, dir.path()) << c.name;
        }
    }
}

// A new session takes the next number of its second, and leaves the newest keptSessions.
TEST(Sessions, ANewSessionIsNamedByItsTimeAndOlderOnesArePruned) {
    test::TempDir dir;
    const std::string folder = dir.path() + "/state/vilo/sessions";
    std::filesystem::create_directories(folder);
    const std::vector<std::string> old = {"20260101-000000-000.tape", "20260101-000000-001.tape",
                                          "20260102-120000-000.tape", "20260103-120000-000.tape",
                                          "20260104-120000-000.tape", "20260105-120000-000.tape",
                                          "20260106-120000-000.tape"};
    for (const std::string& name : old) writeFile(folder + "/" + name, "");
    writeFile(folder + "/notes.txt", "not a session");
    // 2026-01-06 12:00:00 UTC: a second that already has a session.
    const std::time_t second = 1767700800;
    host::TapeWriter writer;
    std::string error;
    ASSERT_TRUE(host::startSession(folder, host::Options{}, second, writer, error)) << error;
    std::vector<std::string> names;
    for (const std::string& path : host::sessionFiles(folder))
        names.push_back(path.substr(folder.size() + 1));
    const std::vector<std::string> expected = {
        "20260103-120000-000.tape", "20260104-120000-000.tape", "20260105-120000-000.tape",
        "20260106-120000-000.tape", "20260106-120000-001.tape"};
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(std::filesystem::exists(folder + "/notes.txt"));
}

// The folders made and the file are the user's alone.
TEST(Sessions, TheFoldersAndTheFileArePrivate) {
    test::TempDir dir;
    const std::string folder = dir.path() + "/state/vilo/sessions";
    host::TapeWriter writer;
    std::string error;
    ASSERT_TRUE(host::startSession(folder, host::Options{}, 0, writer, error)) << error;
    const auto permissions = [](const std::string& path) {
        return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
    };
    for (const char* made : {"/state", "/state/vilo", "/state/vilo/sessions"})
        EXPECT_EQ(permissions(dir.path() + made), std::filesystem::perms::owner_all) << made;
    EXPECT_EQ(permissions(folder + "/19700101-000000-000.tape"),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(Sessions, AFolderThatCannotBeMadeIsAMessage) {
    test::TempDir dir;
    writeFile("state", "a file where the folder would be");
    host::TapeWriter writer;
    std::string error;
    EXPECT_FALSE(
        host::startSession(dir.path() + "/state/vilo/sessions", host::Options{}, 0, writer, error));
    EXPECT_EQ(error.rfind("cannot keep the session in " + dir.path() + "/state/vilo/sessions: ", 0),
              0u)
        << error;
}

// Each step is in the file as it ends, under its own name: a process killed keeps it.
TEST(Sessions, TheFileInPlaceHoldsEachStepAsItEnds) {
    test::TempDir dir;
    host::TapeWriter writer;
    std::string error;
    ASSERT_TRUE(writer.openInPlace("s.tape", error)) << error;
    writer.setHeaderComments({" session drive A=/x"});
    writer.idle(10);
    EXPECT_EQ(readFile("s.tape").substr(readFile("s.tape").find('\n') + 1),
              "# session drive A=/x\n");
    host::TapeEvent key;
    key.kind = host::TapeEvent::Kind::Key;
    key.key = pc98::Key::F5;
    writer.record(key, 14);
    writer.endStep();
    EXPECT_NE(readFile("s.tape").find("\nwait 4\nkey F5\n"), std::string::npos)
        << readFile("s.tape");
    writer.comment(host::sessionEnding(false));
    EXPECT_TRUE(writer.finish(error)) << error;
    const std::string text = readFile("s.tape");
    EXPECT_EQ(text.substr(text.size() - 22), "# session ended: exit\n");
    // A name already there is never written over.
    host::TapeWriter again;
    EXPECT_FALSE(again.openInPlace("s.tape", error));
    EXPECT_EQ(readFile("s.tape"), text);
}

TEST(Sessions, ResumeRefusesAScriptAnInputAndNothingKept) {
    test::TempDir dir;
    const std::string folder = dir.path() + "/sessions";
    struct Case {
        std::vector<std::string> scripts;
        std::string input;
        std::string folder;
        std::string error;
    };
    const Case cases[] = {
        {{"scene.hai"}, "", folder, "--resume takes no script: scene.hai"},
        {{}, "x.tape", folder, "--resume and --input cannot go together"},
        {{}, "", folder, "nothing to resume: no session kept in " + folder},
        {{}, "", "", "nothing to resume: neither XDG_STATE_HOME nor HOME is set"},
    };
    for (const Case& c : cases) {
        host::Options options;
        options.resume = true;
        options.programArgs = {"vilo"};
        options.programArgs.insert(options.programArgs.end(), c.scripts.begin(), c.scripts.end());
        if (!c.scripts.empty()) options.firstScript = c.scripts[0];
        options.inputTape = c.input;
        std::string error;
        host::KeptSession session;
        EXPECT_FALSE(host::prepareResume(c.folder, options, session, error));
        EXPECT_EQ(error, c.error);
    }
}

// The newest session is the one taken up, and its options replace the command line's.
TEST(Sessions, ResumeTakesTheNewestSession) {
    test::TempDir dir;
    const std::string folder = dir.path() + "/sessions";
    std::filesystem::create_directories(folder);
    writeFile(folder + "/20260101-000000-000.tape", "key F2\n");
    writeFile(folder + "/20260101-000000-001.tape",
              "# vilo input tape; replay: vilo --headless --seed 9 --pace off --input x\n"
              "# session pace off\n# session drive A=/pictures\nkey F3\n");
    host::Options options;
    options.machine.nearHeap = 100;
    host::KeptSession session;
    std::string error;
    ASSERT_TRUE(host::prepareResume(folder, options, session, error)) << error;
    EXPECT_EQ(session.path, folder + "/20260101-000000-001.tape");
    EXPECT_EQ(stepsText(session.tape), "key F3\n");
    EXPECT_EQ(options.machine.pace, pc98::Pace::Off);
    EXPECT_EQ(options.machine.nearHeap, 0x8000u);
    EXPECT_TRUE(options.machine.fixedSeed);
    EXPECT_EQ(options.machine.seed, 9u);
    ASSERT_EQ(options.machine.drives.size(), 1u);
    EXPECT_EQ(options.machine.drives[0].directory, "/pictures");
}

} // namespace
