// --save-input: the steps and waits the tape writer makes of deliveries and input waits, the
// steps of a played tape kept with their own waits, its first line, a headless run whose saved tape
// replays the same input at the same retraces, and a file that cannot be created.
#include "fake_host.h"
#include "host/run/headless_host.h"
#include "host/run/options.h"
#include "host/run/tape.h"
#include "host/run/tape_writer.h"
#include "pc98/dos_crt.h"
#include "pc98/machine.h"
#include "pc98/pc98.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using Kind = host::TapeEvent::Kind;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text after the first line.
// The one hidden file beside `name` that an output is written to until it is complete.
std::string temporaryBeside(const std::string& name) {
    std::string found;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().rfind("." + name + ".", 0) == 0)
            found = entry.path().string();
    return found;
}

std::string afterHeader(const std::string& text) {
    const size_t end = text.find('\n');
    return end == std::string::npos ? "" : text.substr(end + 1);
}

host::TapeEvent event(Kind kind) {
    host::TapeEvent e;
    e.kind = kind;
    return e;
}

host::TapeEvent byteEvent(uint8_t byte) {
    host::TapeEvent e = event(Kind::Byte);
    e.byte = byte;
    return e;
}

host::TapeEvent moveEvent(int x, int y) {
    host::TapeEvent e = event(Kind::Move);
    e.x = x;
    e.y = y;
    return e;
}

TEST(TapeWriter, BatchesAreStepsAndRetracesFromTheFirstInputWaitAreWaits) {
    test::TempDir dir;
    test::FakeHost machine;
    pc98::Config config;
    config.fixedSeed = true;
    config.seed = 4242;
    test::powerOn(machine, config);
    pc98::crtSrand(1); // replaced by the fixed seed

    host::TapeWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open("saved.tape", error)) << error;
    writer.idle(10);
    writer.record(moveEvent(1, 2), 10);
    writer.record(event(Kind::Press), 10);
    writer.endStep();
    // Each step is on disk as soon as its batch ends, in the file that takes the name at the end.
    EXPECT_EQ(readFile("saved.tape"), "") << "the name appears only when the tape is complete";
    EXPECT_EQ(readFile(temporaryBeside("saved.tape")),
              "# vilo input tape; replay: vilo --headless --seed 4242 --input saved.tape\n"
              "move 1 2; press left\n");
    writer.idle(11); // where a replay takes the wait
    writer.idle(15);
    writer.record(event(Kind::Release), 18);
    writer.record(byteEvent(7), 19); // a retrace passed within the batch: a new step
    writer.endStep();
    host::TapeEvent text = event(Kind::Text);
    text.chars = {"a", "b"};
    writer.record(text, 19); // text ends its step
    writer.record(byteEvent(3), 19);
    writer.endStep();
    writer.endStep();                // an empty batch writes nothing
    writer.record(byteEvent(4), 25); // no input wait since the last step: no wait
    writer.idle(30);
    writer.record(event(Kind::Close), 30 + host::maxTapeWait + 5);
    ASSERT_TRUE(writer.finish(error)) << error;
    EXPECT_EQ(afterHeader(readFile("saved.tape")), "move 1 2; press left\n"
                                                   "wait 7\n"
                                                   "release left\n"
                                                   "byte 7\n"
                                                   "text ab\n"
                                                   "byte 3\n"
                                                   "byte 4\n"
                                                   "wait 1000000\n"
                                                   "wait 5\n"
                                                   "close\n");
}

TEST(TapeWriter, StepsOfThePlayedTapeKeepTheirWaitsAndInputAfterThemCountsFromTheirEnd) {
    test::TempDir dir;
    test::FakeHost machine;
    test::powerOn(machine);
    host::TapeWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open("saved.tape", error)) << error;
    writer.idle(10);
    writer.beginTapeStep(10); // wait 0
    writer.playedWait(0, 10);
    writer.endStep();
    writer.idle(11);
    writer.beginTapeStep(11); // wait 100, taken a retrace later
    writer.playedWait(100, 11);
    writer.endStep();
    writer.idle(12);
    writer.idle(111);
    writer.beginTapeStep(111); // wait 2; key F1
    writer.playedWait(2, 111);
    host::TapeEvent f1 = event(Kind::Key);
    f1.key = pc98::Key::F1;
    writer.record(f1, 111);
    writer.endStep();
    writer.idle(112);
    writer.beginTapeStep(113); // a step of nothing but a shot writes nothing
    writer.endStep();
    writer.idle(113);
    writer.beginTapeStep(113); // the last step: wait 30
    writer.playedWait(30, 113);
    writer.endStep();
    writer.idle(114);
    // Input from elsewhere (the window) four retraces after that wait ended.
    writer.record(event(Kind::Press), 147);
    ASSERT_TRUE(writer.finish(error)) << error;
    EXPECT_EQ(afterHeader(readFile("saved.tape")), "wait 0\n"
                                                   "wait 100\n"
                                                   "wait 2; key F1\n"
                                                   "wait 30\n"
                                                   "wait 4\n"
                                                   "press left\n");
}

TEST(TapeWriter, TheFirstLineTellsHowToReplay) {
    struct Case {
        const char* path;
        bool seeded;
        unsigned seed;
        const char* line;
        pc98::Pace pace = pc98::Pace::PC98;
    } cases[] = {
        {"a.tape", true, 12345,
         "# vilo input tape; replay: vilo --headless --seed 12345 --input a.tape"},
        {"/tmp/x-1/a.tape", true, 0,
         "# vilo input tape; replay: vilo --headless --seed 0 --input /tmp/x-1/a.tape"},
        {"my tape", true, 7,
         "# vilo input tape; replay: vilo --headless --seed 7 --input 'my tape'"},
        {"it's", true, 7, "# vilo input tape; replay: vilo --headless --seed 7 --input 'it'\\''s'"},
        {"a.tape", false, 0,
         "# vilo input tape; the program had not seeded its random generator; replay: vilo "
         "--headless --input a.tape"},
        {"a.tape", true, 3,
         "# vilo input tape; replay: vilo --headless --seed 3 --pace off --input a.tape",
         pc98::Pace::Off},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::tapeHeader(c.path, c.seeded, c.seed, c.pace), c.line);
}

// A stand-in program in a child process (the end of a run ends the process): it resets the mouse
// driver, seeds the generator, and logs every reading of the mouse that changed, every byte typed
// and every break, with the retrace it saw it at; the way out logs the retrace the run ended at.
std::FILE* log = nullptr;

void logLine(const char* what, int a = 0, int b = 0, int c = 0, int d = 0) {
    std::fprintf(log, "%llu %s %d %d %d %d\n",
                 static_cast<unsigned long long>(pc98::retraceCount()), what, a, b, c, d);
    std::fflush(log);
}

void onBreak(pc98::Regs&) {
    logLine("break");
}

void onWayOut() {
    logLine("way out");
}

void runLogged(const std::string& tapePath, const std::string& savePath,
               const std::string& logPath) {
    host::Options options;
    options.headless = true;
    options.saveInputPath = savePath;
    options.inputTape = tapePath;
    std::string error;
    std::unique_ptr<host::RunHost> runner = host::makeHeadless(options);
    if (!runner->openFiles(error)) std::exit(3);
    if (!pc98::powerOn(runner->machineConfig(), *runner, error)) std::exit(3);
    log = std::fopen(logPath.c_str(), "w");
    if (!log) std::exit(3);

    pc98::setWayOut(onWayOut);
    const pc98::FarAddress handler = pc98::interruptRoutine(onBreak);
    pc98::Regs set;
    set.ax = pc98::pair(0x25, 0x23);
    set.ds = handler.segment;
    set.dx = handler.offset;
    pc98::callInterrupt(0x21, set);
    pc98::crtSrand(555);
    pc98::Regs mouse;
    mouse.ax = 0;
    pc98::callInterrupt(0x33, mouse);

    pc98::Regs last;
    for (;;) {
        pc98::Regs r;
        r.ax = 3;
        pc98::callInterrupt(0x33, r); // sleeps while nothing is new
        if (r.ax != last.ax || r.bx != last.bx || r.cx != last.cx || r.dx != last.dx)
            logLine("mouse", r.ax != 0, r.bx != 0, r.cx, r.dx);
        last = r;
        while (pc98::conKbhit()) logLine("byte", pc98::conGetch());
    }
}

class TapeSavingDeathTest : public ::testing::Test {
  protected:
    test::TempDir dir_;
};

TEST_F(TapeSavingDeathTest, ASavedTapeReplaysTheSameInputAtTheSameRetraces) {
    // Waits of all sorts, several events in a step, a shot and a wait 0 (neither is input), the
    // break key, a click within one step, text, and the end of the tape (a close).
    std::ofstream("played.tape") << "wait 3\n"
                                    "key F1; key CTRL+B\n"
                                    "move 100 200\n"
                                    "wait 0\n"
                                    "wait 5; press left\n"
                                    "shot here.png\n"
                                    "release left\n"
                                    "key STOP\n"
                                    "wait 2\n"
                                    "move 5 6; press right; release right\n"
                                    "text hi あ\n"
                                    "byte 0x1B\n"
                                    "wait 20\n";
    EXPECT_EXIT(runLogged("played.tape", "saved.tape", "played.log"), ::testing::ExitedWithCode(1),
                "");
    EXPECT_EXIT(runLogged("saved.tape", "resaved.tape", "replayed.log"),
                ::testing::ExitedWithCode(1), "");
    const std::string saved = readFile("saved.tape");
    const std::string played = readFile("played.log");
    EXPECT_EQ(saved.rfind("# vilo input tape; replay: vilo --headless --seed 555 --input "
                          "saved.tape\n",
                          0),
              0u)
        << saved;
    EXPECT_NE(saved.find("\nwait "), std::string::npos) << saved;
    EXPECT_EQ(saved.find("shot"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nkey STOP\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nclose\n"), std::string::npos) << saved;
    // Everything the tape gave reached the program, the last at the end.
    for (const char* seen : {" break ", " mouse 1 0 100 200", " mouse 0 0 5 6", " byte 27 ",
                             " byte 130 ", " way out "})
        EXPECT_NE(played.find(seen), std::string::npos) << seen << " not in:\n" << played;
    EXPECT_EQ(readFile("replayed.log"), played) << "saved tape:\n" << saved;
    // The saved tape saved again is the same tape.
    EXPECT_EQ(afterHeader(readFile("resaved.tape")), afterHeader(saved));
}

TEST_F(TapeSavingDeathTest, ATapeThatCannotBeCreatedStopsTheRunBeforeItStarts) {
    host::Options options;
    options.headless = true;
    options.saveInputPath = dir_.path() + "/missing/x.tape";
    std::string error;
    EXPECT_FALSE(host::makeHeadless(options)->openFiles(error));
    EXPECT_EQ(error, "cannot write " + dir_.path() + "/missing/x.tape: No such file or directory");
}

} // namespace
