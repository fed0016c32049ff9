// The input tape's syntax: steps, joined events, comments, each kind of event and its errors; and
// events written as a tape writes them, read back the same.
#include "host/run/tape.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sys/stat.h>

using host::Tape;
using host::TapeEvent;
using Kind = host::TapeEvent::Kind;

namespace {

Tape parse(const std::string& text) {
    Tape tape;
    std::string error;
    EXPECT_TRUE(host::parseTape(text, tape, error)) << error;
    return tape;
}

::testing::AssertionResult sameEvent(const TapeEvent& expected, const TapeEvent& actual) {
    const bool same = expected.kind == actual.kind && expected.key == actual.key &&
                      expected.letter == actual.letter && expected.chars == actual.chars &&
                      expected.byte == actual.byte && expected.x == actual.x &&
                      expected.y == actual.y && expected.retraces == actual.retraces &&
                      expected.button == actual.button && expected.path == actual.path;
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected '" << host::formatEvent(expected)
                                         << "', read back '" << host::formatEvent(actual) << "'";
}

TapeEvent event(Kind kind) {
    TapeEvent e;
    e.kind = kind;
    return e;
}

TapeEvent byteEvent(uint8_t byte) {
    TapeEvent e = event(Kind::Byte);
    e.byte = byte;
    return e;
}

TapeEvent moveEvent(int x, int y) {
    TapeEvent e = event(Kind::Move);
    e.x = x;
    e.y = y;
    return e;
}

TapeEvent waitEvent(int retraces) {
    TapeEvent e = event(Kind::Wait);
    e.retraces = retraces;
    return e;
}

} // namespace

TEST(Tape, StepsAreLinesAndSemicolonsJoinEventsOfOneStep) {
    Tape tape = parse("# a comment\n"
                      "\n"
                      "key F1\n"
                      "move 10 20; press left ; release left # planted\r\n"
                      "wait 3\n");
    ASSERT_EQ(tape.steps.size(), 3u);
    EXPECT_EQ(tape.steps[0].line, 3);
    ASSERT_EQ(tape.steps[1].events.size(), 3u);
    EXPECT_EQ(tape.steps[1].events[0].kind, Kind::Move);
    EXPECT_EQ(tape.steps[1].events[0].x, 10);
    EXPECT_EQ(tape.steps[1].events[0].y, 20);
    EXPECT_EQ(tape.steps[1].events[1].kind, Kind::Press);
    EXPECT_EQ(tape.steps[1].events[2].kind, Kind::Release);
    EXPECT_EQ(tape.steps[1].line, 4);
    EXPECT_EQ(tape.steps[2].events[0].kind, Kind::Wait);
    EXPECT_EQ(tape.steps[2].events[0].retraces, 3);
}

TEST(Tape, KeyNames) {
    struct Case {
        const char* name;
        pc98::Key key;
    } cases[] = {
        {"F1", pc98::Key::F1},
        {"F10", pc98::Key::F10},
        {"SHIFT+F1", pc98::Key::ShiftF1},
        {"shift+f10", pc98::Key::ShiftF10},
        {"ESC", pc98::Key::Esc},
        {"RETURN", pc98::Key::Return},
        {"BS", pc98::Key::Bs},
        {"TAB", pc98::Key::Tab},
        {"SPACE", pc98::Key::Space},
        {"INS", pc98::Key::Ins},
        {"DEL", pc98::Key::Del},
        {"UP", pc98::Key::Up},
        {"DOWN", pc98::Key::Down},
        {"LEFT", pc98::Key::Left},
        {"RIGHT", pc98::Key::Right},
        {"HOME", pc98::Key::HomeClr},
        {"SHIFT+HOME", pc98::Key::ShiftHomeClr},
        {"HELP", pc98::Key::Help},
        {"ROLLUP", pc98::Key::RollUp},
        {"ROLLDOWN", pc98::Key::RollDown},
        {"STOP", pc98::Key::Stop},
    };
    for (const Case& c : cases) {
        Tape tape = parse(std::string("key ") + c.name);
        ASSERT_EQ(tape.steps.size(), 1u) << c.name;
        EXPECT_EQ(tape.steps[0].events[0].kind, Kind::Key) << c.name;
        EXPECT_EQ(tape.steps[0].events[0].key, c.key) << c.name;
    }
    Tape ctrl = parse("key CTRL+Z");
    EXPECT_EQ(ctrl.steps[0].events[0].kind, Kind::Ctrl);
    EXPECT_EQ(ctrl.steps[0].events[0].letter, 'Z');
}

TEST(Tape, TextTakesTheRestOfTheLineAsShiftJisCharacters) {
    Tape tape = parse("move 1 1; text a;b #c あｱ\n");
    ASSERT_EQ(tape.steps[0].events.size(), 2u);
    const TapeEvent& text = tape.steps[0].events[1];
    EXPECT_EQ(text.kind, Kind::Text);
    std::vector<std::string> expected = {"a", ";", "b", " ", "#", "c", " ", "\x82\xA0", "\xB1"};
    EXPECT_EQ(text.chars, expected);
}

TEST(Tape, BytesShotsAndClose) {
    Tape tape = parse("byte 0x1B\nbyte 200\nshot out/a.png\nclose\n");
    ASSERT_EQ(tape.steps.size(), 4u);
    EXPECT_EQ(tape.steps[0].events[0].byte, 0x1B);
    EXPECT_EQ(tape.steps[1].events[0].byte, 200);
    EXPECT_EQ(tape.steps[2].events[0].path, "out/a.png");
    EXPECT_EQ(tape.steps[3].events[0].kind, Kind::Close);
}

TEST(Tape, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"key F11", "2: unknown key F11"},
        {"byte 256", "2: byte needs"},
        {"byte x", "2: byte needs"},
        {"move 640 0", "2: move needs"},
        {"move 1", "2: 'move' takes 2 arguments"},
        {"press middle", "2: press needs left or right"},
        {"wait -1", "2: wait needs"},
        {"jump 3", "2: unknown step 'jump'"},
        {"close now", "2: 'close' takes 0 arguments"},
        {"undo 2", "2: 'undo' takes 0 arguments"},
        {"redo all", "2: 'redo' takes 0 arguments"},
        {"key F1;;key F2", "2: empty event"},
        {"text \xF0\x9F\x98\x80", "2: text has characters without a Shift-JIS code"},
        // A shot's name is checked as --screenshot's is.
        {"shot grown.jpg", "2: shot needs a file name ending in .png: grown.jpg"},
        {"shot shots/.png", "2: shot needs a file name ending in .png"},
        {"shot shots/", "2: shot needs a file name, not a folder: shots/"},
        {"shot a.png b.png", "2: 'shot' takes 1 argument"},
    };
    for (const Case& c : cases) {
        Tape tape;
        std::string error;
        EXPECT_FALSE(host::parseTape(std::string("key F1\n") + c.text, tape, error)) << c.text;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " gave: " << error;
    }
}

// A tape given as text or steps tells before it is played whether it holds an undo or a redo, so
// that the run keeps its steps from the start.
TEST(TapeReading, TellsWhetherItUndoesBeforeItIsPlayed) {
    struct Case {
        const char* text;
        bool undoes;
    } cases[] = {
        {"key F1\nclose\n", false},
        {"key F1\nundo\n", true},
        {"key F1\n# undo\nkey F2\n", false},
        {"move 1 1; redo\n", true},
        {"text undo\n", false},
        {"key F1\nkey NOPE\nundo\n", false}, // not reached: the error ends the tape first
    };
    for (const Case& c : cases) {
        host::TapeReader text;
        text.openText(c.text, "t");
        EXPECT_EQ(text.undoes(), c.undoes) << c.text;
        host::TapeStep step;
        std::string error;
        int steps = 0;
        while (text.next(step, error)) ++steps;
        EXPECT_GT(steps, 0) << c.text << ": the read ahead took the steps";
        Tape tape;
        host::parseTape(c.text, tape, error);
        host::TapeReader held;
        held.openSteps(tape);
        EXPECT_EQ(held.undoes(), c.undoes) << c.text;
    }
}

// Read as a stream, the steps before an error are given, and the error comes when it is reached,
// named by the tape and its line; a line longer than a tape may hold is an error of its own.
TEST(TapeReading, AStreamGivesTheStepsBeforeAnErrorAndThenTheError) {
    const std::string longLine(host::maxTapeLine + 1, 'x');
    struct Case {
        std::string text;
        int stepsBefore;
        const char* error; // empty: the tape ends without one
    } cases[] = {
        {"key F1\n\n# note\nwait 3\nkey NOPE\nkey F2\n", 2, "pipe:5: unknown key NOPE"},
        {"key F1\n" + longLine + "\nkey F2\n", 1, "pipe:2: a line longer than 65536 bytes"},
        {std::string("wait 1\n") + std::string(10, '\0'), 1, "pipe:2: unknown step"},
        {"key F1\nkey F2", 2, ""},
    };
    for (const Case& c : cases) {
        host::TapeReader reader;
        reader.openText(c.text, "pipe");
        host::TapeStep step;
        std::string error;
        int steps = 0;
        while (reader.next(step, error)) ++steps;
        EXPECT_EQ(steps, c.stepsBefore) << c.error;
        EXPECT_EQ(reader.failed(), *c.error != 0) << c.error;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "expected " << c.error << ", got " << error;
        EXPECT_FALSE(reader.next(step, error)) << "nothing after the end or the error";
    }
}

// A tape file is read through before the run: a shot that could not be written there (its folder
// missing, or the name a folder's) is found then, with its line; a shot into a folder that exists
// is not.
TEST(TapeReading, AFilesShotsAreCheckedWhereTheyGoBeforeTheRun) {
    test::TempDir dir;
    ASSERT_EQ(::mkdir("shots", 0755), 0);
    ASSERT_EQ(::mkdir("shots/taken.png", 0755), 0);
    std::ofstream("plain") << "x";
    struct Case {
        const char* shot;
        const char* error; // empty: the tape opens
    } cases[] = {
        {"shot shots/a.png", ""},
        {"shot a.png", ""},
        {"shot missing/a.png", "t.tape:3: cannot write missing/a.png: No such file or directory"},
        {"shot shots/more/a.png", "t.tape:3: cannot write shots/more/a.png: No such file"},
        {"shot plain/a.png", "t.tape:3: cannot write plain/a.png: Not a directory"},
        {"shot shots/taken.png", "t.tape:3: cannot write shots/taken.png: Is a directory"},
    };
    for (const Case& c : cases) {
        std::ofstream("t.tape") << "wait 1\n# the shot\n" << c.shot << "\nkey F1\n";
        host::TapeReader reader;
        std::string error;
        EXPECT_EQ(reader.open("t.tape", error), *c.error == 0) << c.shot << ": " << error;
        if (*c.error) {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.shot << " gave: " << error;
        }
    }
}

TEST(TapeWriting, EveryKindOfEventReadsBackAsWritten) {
    std::vector<TapeEvent> events;
    for (int k = 0; k <= static_cast<int>(pc98::Key::Stop); ++k) {
        TapeEvent e = event(Kind::Key);
        e.key = static_cast<pc98::Key>(k);
        events.push_back(e);
    }
    for (char letter : {'A', 'C', 'Z'}) {
        TapeEvent e = event(Kind::Ctrl);
        e.letter = letter;
        events.push_back(e);
    }
    for (uint8_t b : {0, 10, 0x1B, 255}) events.push_back(byteEvent(b));
    for (auto [x, y] : {std::pair{0, 0}, {639, 399}, {17, 200}}) events.push_back(moveEvent(x, y));
    for (Kind kind : {Kind::Press, Kind::Release})
        for (pc98::MouseButton b : {pc98::MouseButton::Left, pc98::MouseButton::Right}) {
            TapeEvent e = event(kind);
            e.button = b;
            events.push_back(e);
        }
    for (int n : {0, 1, host::maxTapeWait}) events.push_back(waitEvent(n));
    TapeEvent shot = event(Kind::Shot);
    shot.path = "out/a.png";
    events.push_back(shot);
    for (Kind kind : {Kind::Close, Kind::Undo, Kind::Redo}) events.push_back(event(kind));
    // Text: spaces at either end, the tape's own ';' and '#', kana of both widths, '\' and '~'.
    for (std::vector<std::string> chars : std::vector<std::vector<std::string>>{
             {"a"}, {" ", "a", ";", "#", "b", " "}, {"\x82\xA0", "\xB1", "\\", "~"}}) {
        TapeEvent e = event(Kind::Text);
        e.chars = chars;
        events.push_back(e);
    }

    for (const TapeEvent& e : events) {
        const std::string line = host::formatEvent(e);
        Tape tape;
        std::string error;
        ASSERT_TRUE(host::parseTape(line + "\n", tape, error)) << line << ": " << error;
        ASSERT_EQ(tape.steps.size(), 1u) << line;
        ASSERT_EQ(tape.steps[0].events.size(), 1u) << line;
        EXPECT_TRUE(sameEvent(e, tape.steps[0].events[0])) << line;
    }
}

TEST(TapeWriting, AStepsEventsAreJoinedAndReadBackAsOneStep) {
    TapeEvent ctrl = event(Kind::Ctrl);
    ctrl.letter = 'X';
    TapeEvent text = event(Kind::Text);
    text.chars = {"o", ";", "k"};
    const std::vector<TapeEvent> events = {moveEvent(5, 6), event(Kind::Press), ctrl, text};
    const std::string line = host::formatStep(events);
    EXPECT_EQ(line, "move 5 6; press left; key CTRL+X; text o;k");
    Tape tape = parse(line);
    ASSERT_EQ(tape.steps.size(), 1u);
    ASSERT_EQ(tape.steps[0].events.size(), events.size());
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_TRUE(sameEvent(events[i], tape.steps[0].events[i])) << i;
}
