// The real-time host's rules, which the window and the page share: the user's input reaches the
// machine and the saved tape by the house's rules, the first-run tip ends on what was typed, the
// legend keeps over a blank row 25, and a frame is handed over once.
#include "app/program_load.h"
#include "common/sjis.h"
#include "console/escape_sequences.h"
#include "console/menu_bar.h"
#include "host/realtime/realtime_host.h"
#include "host/run/headless_host.h"
#include "host/run/machine_link.h"
#include "host/run/options.h"
#include "host/run/tape.h"
#include "pc98/dos_crt.h"
#include "pc98/keyboard.h"
#include "pc98/machine.h"
#include "pc98/pc98.h"
#include "platform/display.h"
#include "run_in_host.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A real-time host on virtual time, with the layer's calls open to the test.
class ProbeHost : public host::RealtimeHost {
  public:
    using RealtimeHost::fileNotOpened;
    using RealtimeHost::fileWritten;
    using RealtimeHost::followLegend;
    using RealtimeHost::legend;
    using RealtimeHost::legendTakesName;
    using RealtimeHost::playing;
    using RealtimeHost::previousFrame;
    using RealtimeHost::RealtimeHost;
    using RealtimeHost::shownFrame;
    using RealtimeHost::takeNewFrame;
    using RealtimeHost::takePlayingChange;
    using RealtimeHost::Took;
    using RealtimeHost::userCtrl;
    using RealtimeHost::userLine;

    // A line of the tape's language, or the window's Ctrl+Shift+Z, which the tape cannot say.
    void play(const std::string& line) {
        if (line == windowCtrlShiftZ)
            userCtrl('Z', true);
        else
            userLine(line);
    }
    static constexpr const char* windowCtrlShiftZ = "(the window's Ctrl+Shift+Z)";

    uint64_t realNow() override { return time; }
    void sleepUntil(uint64_t deadline) override {
        sleeps.push_back(deadline);
        if (deadline > time) time = deadline;
    }
    void showFrame() override { ++framesShown; }
    void ring() override { ++rings; }
    void frameCaughtUp() override { ++framesCaughtUp; }
    void shotAsked(bool afterInput) override { shots.push_back(afterInput); }

    uint64_t time = 0;
    std::vector<bool> shots;      // each `shot` asked, and whether input came before it in its line
    std::vector<uint64_t> sleeps; // each sleep's deadline on the front end's clock
    int framesShown = 0;
    int framesCaughtUp = 0;
    int rings = 0;
};

// The host keeps the options it is given: they outlive it.
const host::Options noOptions;

void switchOn(ProbeHost& host) {
    std::string error;
    if (!pc98::powerOn(host.machineConfig(), host, error)) throw std::runtime_error(error);
}

// The editor's menu bar on row 25, as the program draws it.
void showEditorMenu() {
    loadProgram();
    clearScreen();
    hideFunctionKeyLine(); // row 25 is the program's
    showMenuBar();
}

char tookLetter(ProbeHost::Took took) {
    return took == ProbeHost::Took::Nothing ? 'N' : took == ProbeHost::Took::Input ? 'I' : 'B';
}

// Lines of the page's input, in order, with what each took ('N' nothing, 'I' input, 'B' a
// button). The saved tape shows what reached the machine.
const char* const inputLines[] = {
    "release left", // no button down: not delivered, but a button line all the same
    "bogus line",   // not the tape's language: left out
    "press left",
    "release right", // right is not down
    "release left",
    "wait 5", // a wait is no input
    "shot a.png",    "move 10 20",  "key F1", "text あい",
    "record start",  "record stop", // the host's own: no input, and never on the saved tape
    "undo", // input, as its key is; refused away from the menu's wait, and so not on the tape
};
const char expectedTook[] = "BNBBBNNIIINNI";
const char expectedTape[] = "press left\n"
                            "release left\n"
                            "move 10 20\n"
                            "key F1\n"
                            "text あい\n";

// Plays the lines, reports what each took on standard error, and ends the run: the saved tape is
// then written.
[[noreturn]] void playInputLines() {
    host::Options options;
    options.saveInputPath = "saved.tape";
    ProbeHost host(options);
    std::string error;
    if (!host.openFiles(error)) std::exit(3);
    switchOn(host);
    std::string took;
    for (const char* line : inputLines) {
        took += tookLetter(host.userLine(line));
        host.endInputBatch();
    }
    std::fprintf(stderr, "took %s shots %zu\n", took.c_str(), host.shots.size());
    host.terminate(1);
}

TEST(RealtimeHostDeathTest, TheUsersLinesReachTheMachineByTheHousesRules) {
    test::TempDir dir;
    EXPECT_EXIT(playInputLines(), testing::ExitedWithCode(1),
                std::string("took ") + expectedTook + " shots 1");
    std::ifstream in("saved.tape");
    std::stringstream saved;
    saved << in.rdbuf();
    // The tape writer's own lines (its header, the waits between steps) aside, the input lines.
    std::string input;
    std::string line;
    while (std::getline(saved, line))
        if (!line.empty() && line[0] != '#' && line.rfind("wait", 0) != 0 &&
            line.rfind("pace", 0) != 0)
            input += line + '\n';
    EXPECT_EQ(input, expectedTape) << "the whole saved tape:\n" << saved.str();
}

TEST(RealtimeHost, AShotAfterInputInItsLineIsToldSo) {
    ProbeHost host{noOptions};
    switchOn(host);
    host.userLine("shot a.png");
    host.userLine("key F1");
    EXPECT_EQ(host.shots, (std::vector<bool>{false}));
}

TEST(RealtimeHost, TheFirstRunTipEndsOnWhatWasTyped) {
    const struct {
        const char* line;
        bool tipStays;
    } cases[] = {
        {"key STOP", true}, {"move 5 5", true},    {"press left", true},  {"wait 3", true},
        {"key F2", false},  {"key CTRL+C", false}, {"text x", false},     {"key RETURN", false},
        {"undo", false},    {"redo", false},       {"key CTRL+Z", false},
    };
    for (const auto& c : cases) {
        ProbeHost host{noOptions};
        switchOn(host);
        showEditorMenu();
        ASSERT_TRUE(host.followLegend()) << c.line;
        ASSERT_GE(host.legend().tipLine, 0) << "no tip on the first run's menu";
        host.userLine(c.line);
        host.endInputBatch();
        EXPECT_EQ(host.followLegend(), !c.tipStays) << c.line;
        // An undo away from the menu's wait is refused with a note in the tip's place.
        const std::vector<std::string>& lines = host.legend().lines;
        EXPECT_EQ(std::any_of(lines.begin(), lines.end(),
                              [](const std::string& l) { return l.rfind("Tip: ", 0) == 0; }),
                  c.tipStays)
            << c.line;
    }
}

// A resumed session catches up with its tape: the clock is virtual and jumps to each deadline,
// nothing is shown or sounded, and the tape's keys are the user's. At the tape's end the host goes
// live: the screen is shown at once, and the clock goes on from where the virtual one got, with
// the front end's time since.
TEST(RealtimeHost, ACatchUpRunsOnAVirtualClockThenGoesLive) {
    constexpr uint64_t second = 1000000000;
    ProbeHost host{noOptions};
    host.time = 1000;
    host::Tape tape;
    std::string error;
    ASSERT_TRUE(host::parseTape("key F2\n", tape, error)) << error;
    host.setTape(tape);
    host.catchUpWithTape();
    switchOn(host);
    showEditorMenu();
    ASSERT_TRUE(host.followLegend());
    ASSERT_GE(host.legend().tipLine, 0) << "no tip on the first run's menu";

    ASSERT_TRUE(host.catchingUp());
    EXPECT_EQ(host.now(), 1000u);
    host.waitUntil(5 * second);
    EXPECT_EQ(host.now(), 5 * second);
    host.waitUntil(2 * second); // a deadline passed: no time goes back
    EXPECT_EQ(host.now(), 5 * second);
    host.presentFrame();
    host.bell();
    EXPECT_EQ(host.time, 1000u);
    EXPECT_TRUE(host.sleeps.empty());
    EXPECT_EQ(host.framesShown, 0);
    EXPECT_EQ(host.framesCaughtUp, 1);
    EXPECT_EQ(host.rings, 0);
    EXPECT_FALSE(host.showsFrames());

    EXPECT_TRUE(host.inputIdle()) << "the tape's key";
    EXPECT_FALSE(host.inputIdle()) << "the tape's end";
    EXPECT_FALSE(host.catchingUp());
    EXPECT_EQ(host.framesShown, 1) << "the screen is shown as the host goes live";
    EXPECT_TRUE(host.showsFrames());
    EXPECT_EQ(host.now(), 5 * second);
    host.time += 7;
    EXPECT_EQ(host.now(), 5 * second + 7);
    host.waitUntil(5 * second + 100);
    EXPECT_EQ(host.sleeps, (std::vector<uint64_t>{1100}));
    EXPECT_EQ(host.now(), 5 * second + 100);
    host.presentFrame();
    host.bell();
    EXPECT_EQ(host.framesShown, 2);
    EXPECT_EQ(host.framesCaughtUp, 1);
    EXPECT_EQ(host.rings, 1);
    EXPECT_TRUE(host.followLegend());
    EXPECT_LT(host.legend().tipLine, 0) << "the tape's key ended the first run's tip";
}

TEST(RealtimeHost, TheLegendKeepsOverABlankRowAndKnowsADialogThatTakesAName) {
    ProbeHost host{noOptions};
    switchOn(host);
    showEditorMenu();
    ASSERT_TRUE(host.followLegend());
    const host::Legend menu = host.legend();
    EXPECT_FALSE(host.legendTakesName());
    clearScreen(); // row 25 blank for a moment
    EXPECT_FALSE(host.followLegend());
    EXPECT_EQ(host.legend(), menu);
    // The picture loader's name dialog, with a name typed.
    std::string prompt;
    ASSERT_TRUE(pc98::sjis::fromUtf8("\x1b[25;1Hベタファイル読込：A:HEAD", prompt));
    pc98::conWrite(prompt.data(), static_cast<int>(prompt.size()));
    EXPECT_TRUE(host.followLegend());
    EXPECT_TRUE(host.legendTakesName());
}

// Row 25 shows `utf8` alone.
void showRow(const std::string& utf8) {
    std::string bytes;
    ASSERT_TRUE(pc98::sjis::fromUtf8("\x1b[25;1H\x1b[2K" + utf8, bytes)) << utf8;
    pc98::conWrite(bytes.data(), static_cast<int>(bytes.size()));
}

// The legend's notes (its lines from tipLine on), joined by " | ".
std::string notesOf(const host::Legend& legend) {
    std::string out;
    for (int i = legend.tipLine; i >= 0 && i < static_cast<int>(legend.lines.size()); ++i)
        out += (out.empty() ? "" : " | ") + legend.lines[i];
    return out;
}

const char* const menuRow = "成長 毛密度 ちぢれ 速度 毛の色 全消去 絵読込 毛保存 ﾊﾟﾚｯﾄ 終了 毛:002";
const char* const readyRow = "準備はいいですか？: 何かキーを押してください.";
const char* const growingNote = "Hairs are growing: keys wait until they are done";

// Each step shows a row (or none) and may then let the program wait for input; the legend's notes
// and the script being played follow.
TEST(RealtimeHost, TheNotesAndTheTitleFollowTheRowsAndTheWaits) {
    const struct {
        const char* row; // nullptr: row 25 as it was
        bool waits;      // the program then waits for input with nothing pending
        const char* notes;
        const char* playing;
    } steps[] = {
        {menuRow, false, "", ""},
        {readyRow, true, "", ""},
        {menuRow, false, growingNote, ""}, // "Ready?" answered: hairs grow
        {"", false, growingNote, ""},      // a blank row for a moment changes nothing
        {menuRow, false, growingNote, ""}, // the counter redrawn while they grow
        {nullptr, true, "", ""},           // the editor waits again: growth is over
        {"毛の密度を↑↓で入力：［12］", false, "", ""},
        {menuRow, false, "", ""}, // the menu after another row: nothing grows
        {readyRow, true, "", ""},
        {"植えた毛を全て無効にしますか？: リターン or 他のキーを押してください.", false, "", ""},
        {menuRow, false, "", ""}, // only the menu right after "Ready?" means growth
        {"GROWTH1.HAI を再生中！！", false, "", "GROWTH1.HAI"},
        {"完了しました。: 何かキーを押してください.", true, "", "GROWTH1.HAI"},
        {"A:\\DEMO\\WAVE.HAI を再生中！！", false, "", "A:\\DEMO\\WAVE.HAI"},
    };
    ProbeHost host{noOptions};
    switchOn(host);
    showEditorMenu();
    host.userLine("key F2"); // past the first run's tip
    std::string playing;
    for (const auto& step : steps) {
        if (step.row) showRow(step.row);
        host.followLegend();
        if (step.waits) {
            host.inputIdle();
            host.followLegend();
        }
        const std::string what =
            std::string(step.row ? step.row : "(as it was)") + (step.waits ? ", then a wait" : "");
        EXPECT_EQ(notesOf(host.legend()), step.notes) << what;
        EXPECT_EQ(host.playing(), step.playing) << what;
        EXPECT_EQ(host.takePlayingChange(), host.playing() != playing) << what;
        playing = host.playing();
    }
}

const std::string offeredNote =
    "Last name again: hold Del to clear it, Shift+Home to add to it, RETURN keeps it";

// F7 and F8 as the program goes through them: each step shows a row (or none), then the user
// types a key, or DOS tells of files not opened or of a file written, or a while passes; the
// notes follow: what F7 found or not, what F8 wrote or not and why, the picture a scene saved
// names, the keys for a name offered again.
TEST(RealtimeHost, TheNotesSayWhatF7AndF8Did) {
    test::TempDir dir;
    const std::string missing = dir.path() + "/NODIR";
    struct Step {
        const char* row; // nullptr: row 25 as it was
        std::string event;
        std::string notes;
    };
    const std::string notFound = "Found no picture NOPIC: none of NOPIC.B1, .R1, .G1 or .E1";
    const std::string face = "The scene names the picture FACE";
    const std::string saved = "Saved SCENE in " + dir.path() +
                              " | The file manager opens .HAI files with vilo: A:SCENE has no .HAI";
    const Step steps[] = {
        {"ベタファイル読込：", "", ""}, // no name offered yet
        {nullptr, "text N", ""},
        {"ベタファイル読込：NOPIC", "key RETURN", ""},
        {nullptr, "not opened NOPIC.E1 NOPIC.G1 NOPIC.R1", ""},
        {nullptr, "not opened NOPIC.B1", notFound},
        {nullptr, "key RIGHT", notFound},
        {"ベタファイル読込：FACE", "key RETURN", notFound},
        {nullptr, "not opened FACE.E1", ""}, // another name looked for: its other planes found
        {menuRow, "", ""},
        {"ベタファイル読込：FACE", "", offeredNote}, // the last name, the cursor at its start
        {nullptr, "key RIGHT", ""},                  // the cursor moved
        {menuRow, "", ""},                           // left: the picture is still FACE
        {"設定保存：A:SCENE", "", offeredNote + " | " + face},
        {nullptr, "key DEL", face},
        {nullptr, "not written NODIR\\X.HAI",
         "Not saved in " + missing + ": the folder does not exist | " + face},
        {nullptr, "written A:SCENE", face},
        {menuRow, "", saved},
        {nullptr, "a while", ""},
        {"設定保存：A:SCENE.HAI", "written A:SCENE.HAI", face},
        {menuRow, "", "Saved SCENE.HAI in " + dir.path()},
        {"毛の密度を↑↓で入力：［12］", "", ""}, // another row ends the note
        {menuRow, "", ""},
        {menuRow, "not opened NOPIC.E1 NOPIC.G1 NOPIC.R1 NOPIC.B1", ""}, // not F7's
        // A load that fails, then ESC: the scene names the picture all the same.
        {"ベタファイル読込：GONE", "", offeredNote},
        {nullptr, "key RETURN", ""},
        {nullptr, "not opened GONE.E1 GONE.G1 GONE.R1 GONE.B1",
         "Found no picture GONE: none of GONE.B1, .R1, .G1 or .E1"},
        {menuRow, "", "No picture loaded: a scene saved now names the picture GONE"},
        {nullptr, "a while", ""},
        {"設定保存：A:SCENE.HAI", "",
         offeredNote + " | The scene names the picture GONE, which did not load"},
        {menuRow, "", ""},
        {"ベタファイル読込：GONE", "", offeredNote}, // F7 left at once: nothing changes
        {menuRow, "", ""},
        {"設定保存：A:SCENE.HAI", "key RIGHT",
         "The scene names the picture GONE, which did not load"},
    };
    ProbeHost host{noOptions};
    switchOn(host);
    showEditorMenu();
    host.userLine("key F2"); // past the first run's tip
    for (const Step& step : steps) {
        if (step.row) showRow(step.row);
        host.followLegend();
        std::istringstream words(step.event);
        std::string word;
        words >> word;
        if (word == "key" || word == "text") {
            host.userLine(step.event);
        } else if (word == "not" && words >> word && word == "opened") {
            while (words >> word) host.fileNotOpened(word, 2);
        } else if (word == "not" || word == "written") {
            words >> word;
            const bool written = step.event.rfind("written", 0) == 0;
            const std::string file = word.substr(word.find_first_of(":\\") + 1);
            host.fileWritten(word, written ? dir.path() + "/" + file : "", written ? 0 : 3);
        } else if (word == "a") {
            for (uint64_t i = 0; i <= host::RealtimeHost::noteRetraces; ++i) waitVsync();
        }
        host.followLegend();
        EXPECT_EQ(notesOf(host.legend()), step.notes)
            << (step.row ? step.row : "(as it was)") << ", then " << step.event;
    }
}

// A front end that names its folders its own way and has no file manager, as the page does.
class PageLikeHost : public ProbeHost {
  public:
    using ProbeHost::ProbeHost;
    std::string folderShown(const std::string& folder) const override { return "[" + folder + "]"; }
    bool fileManagerOpensScenes() const override { return false; }
};

TEST(RealtimeHost, AFrontEndNamesItsFoldersAndMayHaveNoFileManager) {
    test::TempDir dir;
    PageLikeHost host{noOptions};
    switchOn(host);
    showEditorMenu();
    host.userLine("key F2"); // past the first run's tip
    showRow("設定保存：A:SCENE");
    host.followLegend();
    host.fileWritten("A:SCENE", dir.path() + "/SCENE", 0);
    showRow(menuRow);
    host.followLegend();
    EXPECT_EQ(notesOf(host.legend()), "Saved SCENE in [" + dir.path() + "]");
    showRow("設定保存：A:X.HAI");
    host.followLegend();
    host.fileWritten("A:NODIR\\X.HAI", "", 3);
    host.followLegend();
    EXPECT_EQ(notesOf(host.legend()).rfind("Not saved in [" + dir.path() + "/NODIR]: ", 0), 0u)
        << notesOf(host.legend());
}

// What a file written or not came to: the folder it went to, and why it was not written, found
// on the host.
TEST(WriteOutcome, SaysWhichFolderAndWhy) {
    test::TempDir dir;
    const std::string d = dir.path();
    ::mkdir("SUB", 0755);
    ::mkdir("DRIVE", 0755);
    std::ofstream("FILE") << "x";
    std::ofstream("RO.HAI") << "x";
    ::chmod("RO.HAI", 0444);
    pc98::Config machine;
    machine.drives.push_back({'B', d + "/DRIVE"});
    machine.driveFree.push_back({'C', 10});
    const struct {
        const char* dosName;
        std::string hostPath;
        int dosError;
        std::string folder, why;
    } cases[] = {
        {"A:SCENE.HAI", d + "/SCENE.HAI", 0, d, ""},
        {"B:SCENE.HAI", d + "/DRIVE/SCENE.HAI", 0, d + "/DRIVE", ""},
        {"NODIR\\X.HAI", "", 3, d + "/NODIR", "the folder does not exist"},
        {"B:\\NODIR\\X.HAI", "", 3, d + "/DRIVE/NODIR", "the folder does not exist"},
        {"FILE\\X.HAI", "", 3, d + "/FILE", "that is not a folder"},
        {"SUB", d + "/SUB", 5, d, "a folder has that name"},
        {"RO.HAI", d + "/RO.HAI", 5, d, "the file there is read-only"},
        {"C:X.HAI", d + "/X.HAI", 29, d, std::strerror(ENOSPC)},
        {"X.HAI", d + "/X.HAI", 29, d, "a write failed"},
        {"A<>.HAI", "", 3, d, "DOS takes no such name"},
        {"A|.HAI", d + "/A|.HAI", 3, d, "DOS takes no such name"},
        {"X.HAI", d + "/X.HAI", 4, d, "it cannot be created there"},
    };
    for (const auto& c : cases) {
        const host::WriteOutcome w = host::writeOutcome(c.dosName, c.hostPath, c.dosError, machine);
        EXPECT_EQ(w.name, c.dosName);
        EXPECT_EQ(w.folder, c.folder) << c.dosName;
        EXPECT_EQ(w.why, c.why) << c.dosName;
    }
    // A folder the user may not write in (root may write in any).
    ::mkdir("LOCKED", 0555);
    if (::geteuid() != 0) {
        EXPECT_EQ(host::writeOutcome("X.HAI", d + "/LOCKED/X.HAI", 5, machine).why,
                  "you may not write in that folder");
    }
}

// The reports on standard error of a headless run, with the tape's keys: each scene saved, each
// not saved with its folder and why, each plane file of a picture not found.
[[noreturn]] void runHeadless(const std::string& tape, const std::string& driveB) {
    const int fd = ::open("errors.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_WRONLY); // the closing screen printed at the end
    if (fd < 0 || null < 0 || ::dup2(fd, STDERR_FILENO) < 0 || ::dup2(null, STDOUT_FILENO) < 0)
        std::exit(3);
    host::Options options;
    options.headless = true;
    options.programArgs.push_back("vilo");
    options.machine.drives.push_back({'B', driveB});
    options.machine.driveFree.push_back({'B', 100});
    std::unique_ptr<host::RunHost> runner = host::makeHeadless(options);
    runner->setTapeText(tape, "tape");
    test::runProgramIn(*runner, options);
}

TEST(WriteReportsDeathTest, EachSaveAndEachFailureIsPrintedOnStandardError) {
    test::TempDir dir;
    const std::string d = dir.path();
    ::mkdir("B", 0755);
    ::mkdir("SUB", 0755);
    const struct {
        const char* keys;
        std::string reports;
    } cases[] = {
        {"key F8\ntext SCENE.HAI\nkey RETURN\n", "vilo: saved SCENE.HAI in " + d + "\n"},
        {"key F8\ntext NODIR\\X.HAI\nkey RETURN\nkey ESC\n",
         "vilo: NODIR\\X.HAI not saved in " + d + "/NODIR: the folder does not exist\n"},
        {"key F8\ntext SUB\nkey RETURN\nkey ESC\n",
         "vilo: SUB not saved in " + d + ": a folder has that name\n"},
        {"key F8\ntext B:SCENE.HAI\nkey RETURN\nkey ESC\n",
         "vilo: B:SCENE.HAI not saved in " + d + "/B: " + std::strerror(ENOSPC) + "\n"},
        {"key F7\ntext NOPIC\nkey RETURN\nkey ESC\n",
         "vilo: NOPIC.E1: not found\nvilo: NOPIC.G1: not found\nvilo: NOPIC.R1: not found\n"
         "vilo: NOPIC.B1: not found\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(runHeadless(c.keys, d + "/B"), testing::ExitedWithCode(1), "");
        std::ifstream in("errors.txt", std::ios::binary);
        const std::string errors((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
        EXPECT_EQ(errors, c.reports) << c.keys;
    }
}

TEST(RealtimeHost, TheWindowsTitleNamesTheScriptBeingPlayed) {
    host::Options options;
    options.firstScript = "../scenes/first.hai";
    const struct {
        const char* playing;
        const char* title;
    } cases[] = {
        {"", "vilo — first.hai"},
        {"GROWTH1.HAI", "vilo — GROWTH1.HAI"},
        {"A:\\DEMO\\WAVE.HAI", "vilo — WAVE.HAI"},
        {"B:CURL.HAI", "vilo — CURL.HAI"},
        {"demo/ROOTS.HAI", "vilo — ROOTS.HAI"},
    };
    for (const auto& c : cases) EXPECT_EQ(host::windowTitle(options, c.playing), c.title);
    EXPECT_EQ(host::windowTitle(noOptions, ""), "vilo");
}

TEST(RealtimeHost, AFrameIsHandedOverOnceAndOnlyWhenItDiffers) {
    ProbeHost host{noOptions};
    switchOn(host);
    showEditorMenu();
    ASSERT_TRUE(host.takeNewFrame()) << "the menu bar on a black screen is a new frame";
    EXPECT_FALSE(host.takeNewFrame()) << "the same screen again";
    const auto before = std::make_unique<pc98::ScreenImage>(host.shownFrame());
    const char text[] = "\x1b[1;1HHAIR";
    pc98::conWrite(text, sizeof text - 1);
    ASSERT_TRUE(host.takeNewFrame());
    EXPECT_NE(0, std::memcmp(host.shownFrame().pixels, before->pixels, sizeof before->pixels));
    EXPECT_EQ(0, std::memcmp(host.previousFrame().pixels, before->pixels, sizeof before->pixels))
        << "the frame before stays for a diff";
    EXPECT_FALSE(host.takeNewFrame());
    // Half a second later the cursor's blink phase has turned, but the cursor is hidden: the
    // frame composed for the new phase looks like the one shown.
    hideCursor();
    host.takeNewFrame();
    for (int i = 0; i < 30; ++i) waitVsync();
    EXPECT_FALSE(host.takeNewFrame()) << "a frame like the one shown";
}

} // namespace

const char* const erasePrompt =
    "植えた毛を全て無効にしますか？: リターン or 他のキーを押してください.";
const char* const densityDialog = "毛の密度を↑↓で入力：［12］";

// Among the rows 25 a case shows: the growth's closing bell, and where its line comes (after the
// rows when none says).
const char* const growthBell = "(the growth's bell)";
const char* const theLine = "(the line)";
// A hair planted: the menu bar counts it.
const char* const oneHairRow =
    "成長 毛密度 ちぢれ 速度 毛の色 全消去 絵読込 毛保存 ﾊﾟﾚｯﾄ 終了 毛:001";
// A hair from its root to its tip, the tip's press released.
const char* const hairPlanted =
    "move 9 9; press left; release left; move 30 30; press left; release left";

// The program's waits for input, in turn: 'i' it idles (inputIdle), 'k' it reads a key
// (keyAwaited), 'm' the menu tests the keyboard after a poll of the mouse (pressOrKeyAwaited).
void programWaits(ProbeHost& host, const std::string& waits) {
    for (const char wait : waits) {
        if (wait == 'i') host.inputIdle();
        if (wait == 'k') host.keyAwaited();
        if (wait == 'm') host.pressOrKeyAwaited();
    }
}

// In an editor session Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z are the host's: at the menu's wait they
// ask for an undo or a redo. Elsewhere the program's next wait decides: the menu's (the mouse
// polled, perhaps idling once, then the keyboard tested) does it; a key read or a second idle
// (the hair's tip, a dialog, a prompt, before the menu) refuses it with a note. While hairs grow
// it is refused at once. They never reach the program. Input behind one waits for it. With a
// script named they are the program's codes.
TEST(RealtimeHost, UndoKeysAreTheHostsAtTheMenuAndRefusedElsewhere) {
    const std::string refusedNote =
        "Undo and redo wait for the menu: finish the hair, the dialog or the growth first";
    const std::string ctrlShiftZ = ProbeHost::windowCtrlShiftZ;
    enum class Ends {
        Nothing, // no undo waits, none was done
        Pending, // it waits for the program's next wait to decide
        Asked,   // it waits for the menu's wait, which does it
        Done,    // the last step was undone
    };
    const struct {
        const char* what;
        bool editor;
        const char* before; // input after the menu's wait; nullptr: the wait has not come
        std::string line;
        Ends ends;
        bool refused;  // the legend notes it refused
        int delivered; // bytes it put in the keyboard buffer
        // The rows 25 the program then shows, in turn, and the line among them.
        std::vector<const char*> rows = {};
        std::string waits = ""; // the program's waits after the line (programWaits)
    } cases[] = {
        {"Ctrl+Z at the menu", true, "", "key CTRL+Z", Ends::Asked, false, 0},
        {"Ctrl+Y at the menu", true, "", "key CTRL+Y", Ends::Asked, false, 0},
        {"an undo line at the menu", true, "", "undo", Ends::Asked, false, 0},
        {"a move leaves the menu's wait", true, "move 5 5", "key CTRL+Z", Ends::Asked, false, 0},
        {"a release leaves it too", true, "release left", "redo", Ends::Asked, false, 0},
        {"Ctrl+Z before the menu waits", true, nullptr, "key CTRL+Z", Ends::Pending, false, 0},
        {"Ctrl+Z before the menu", true, nullptr, "key CTRL+Z", Ends::Nothing, true, 0, {}, "ii"},
        {"Ctrl+Z at the hair's tip",
         true,
         "move 9 9; press left",
         "key CTRL+Z",
         Ends::Nothing,
         true,
         0,
         {},
         "ii"},
        {"Ctrl+Z after the tip's release",
         true,
         hairPlanted,
         "key CTRL+Z",
         Ends::Done,
         false,
         0,
         {oneHairRow},
         "im"},
        {"an undo line in the tip's release batch",
         true,
         "move 9 9; press left; release left; move 30 30; press left",
         "release left; undo",
         Ends::Done,
         false,
         0,
         {oneHairRow},
         "im"},
        {"a key behind an undo waits for it",
         true,
         hairPlanted,
         "undo; key CTRL+X",
         Ends::Pending,
         false,
         0,
         {oneHairRow},
         "i"},
        {"a key behind an undo follows it",
         true,
         hairPlanted,
         "undo; key CTRL+X",
         Ends::Done,
         false,
         1,
         {oneHairRow},
         "imi"},
        {"an undo behind a key waiting is refused",
         true,
         hairPlanted,
         "undo; key CTRL+X; undo",
         Ends::Done,
         true,
         1,
         {oneHairRow},
         "imi"},
        {"a key behind an undo refused follows it",
         true,
         "move 9 9; press left",
         "undo; key CTRL+X",
         Ends::Nothing,
         true,
         1,
         {},
         "iii"},
        {"Ctrl+Y in a dialog", true, "key F2", "key CTRL+Y", Ends::Nothing, true, 0, {}, "k"},
        {"a redo line in a dialog", true, "key F5", "redo", Ends::Nothing, true, 0, {}, "ii"},
        {"Ctrl+X is the program's", true, "", "key CTRL+X", Ends::Nothing, false, 1},
        {"with a script, Ctrl+Z is the program's", false, "", "key CTRL+Z", Ends::Nothing, false,
         1},
        {"with a script, an undo line is refused", false, "", "undo", Ends::Nothing, true, 0},
        {"Ctrl+Shift+Z at the menu", true, "", ctrlShiftZ, Ends::Asked, false, 0},
        {"Ctrl+Shift+Z at the hair's tip",
         true,
         "move 9 9; press left",
         ctrlShiftZ,
         Ends::Nothing,
         true,
         0,
         {},
         "ii"},
        {"with a script, Ctrl+Shift+Z is the program's Ctrl+Z", false, "", ctrlShiftZ,
         Ends::Nothing, false, 1},
        // Growth waits for no input until its bell: the menu after it takes no undo asked in it.
        {"Ctrl+Z while hairs grow",
         true,
         "key F1; key RETURN",
         "key CTRL+Z",
         Ends::Nothing,
         true,
         0,
         {readyRow, menuRow},
         "mim"},
        {"Ctrl+Shift+Z while hairs grow",
         true,
         "key F1; key RETURN",
         ctrlShiftZ,
         Ends::Nothing,
         true,
         0,
         {readyRow, menuRow},
         "mim"},
        {"an undo line while hairs grow",
         true,
         "key F1; key RETURN",
         "undo",
         Ends::Nothing,
         true,
         0,
         {readyRow, menuRow},
         "mim"},
        {"Ctrl+Z after the growth's bell",
         true,
         "key F1; key RETURN",
         "key CTRL+Z",
         Ends::Done,
         false,
         0,
         {readyRow, menuRow, growthBell},
         "mim"},
        {"Ctrl+Z at the Ready prompt",
         true,
         "key F1",
         "key CTRL+Z",
         Ends::Nothing,
         true,
         0,
         {readyRow},
         "ii"},
        {"Ctrl+Z as Ready is answered, before the growth shows",
         true,
         "key F1",
         "key RETURN; key CTRL+Z",
         Ends::Nothing,
         true,
         1,
         {readyRow, theLine, menuRow},
         "mim"},
        {"Ctrl+Y at the erase prompt",
         true,
         "key F6",
         "key CTRL+Y",
         Ends::Nothing,
         true,
         0,
         {erasePrompt},
         "k"},
        {"an undo line in the density dialog",
         true,
         "key F2",
         "undo",
         Ends::Nothing,
         true,
         0,
         {densityDialog},
         "ii"},
    };
    for (const auto& c : cases) {
        host::Options options;
        options.programArgs = {"vilo"};
        if (!c.editor) options.programArgs.push_back("A.HAI");
        ProbeHost host(options);
        switchOn(host);
        showEditorMenu();
        host.userLine("key F2"); // past the first run's tip
        pc98::keyboard::flush();
        host.inputIdle(); // the program has read the keys: none is pending
        if (c.before) {
            host.pressOrKeyAwaited(); // the session's start
            host.userLine(c.before);
        }
        const int pending = pc98::keyboard::pending();
        bool played = false;
        for (const char* row : c.rows) {
            if (row == theLine) {
                host.play(c.line);
                played = true;
                continue;
            }
            if (row == growthBell)
                host.bell();
            else
                showRow(row);
            host.followLegend();
        }
        if (!played) host.play(c.line);
        programWaits(host, c.waits);
        host.followLegend();
        const Ends ends = host.undoHistory().redoable() == 1 ? Ends::Done
                          : host.undoHistory().asking()      ? Ends::Asked
                          : host.asksAtNextWait()            ? Ends::Pending
                                                             : Ends::Nothing;
        EXPECT_EQ(ends, c.ends) << c.what;
        EXPECT_EQ(notesOf(host.legend()).find(refusedNote) != std::string::npos, c.refused)
            << c.what << ": " << notesOf(host.legend());
        EXPECT_EQ(pc98::keyboard::pending() - pending, c.delivered) << c.what;
    }
}

// The undo history keeps the picture a scene names with each step: an undo past F7 names the
// picture named before it again.
TEST(RealtimeHost, AnUndoTakesBackThePictureAStepNamed) {
    host::Options options;
    options.programArgs = {"vilo"};
    ProbeHost host(options);
    switchOn(host);
    showEditorMenu();
    host.pressOrKeyAwaited(); // the session's start
    showRow("ベタファイル読込：HEAD");
    host.followLegend();
    host.userLine("key RETURN"); // F7's name accepted: the picture a scene names
    showEditorMenu();
    host.inputIdle(); // the key is read
    showRow("設定保存：SCENE");
    host.followLegend();
    EXPECT_NE(notesOf(host.legend()).find("The scene names the picture HEAD"), std::string::npos)
        << notesOf(host.legend());
    showEditorMenu();
    host.followLegend();
    host.pressOrKeyAwaited(); // the step's end
    host.userLine("undo");
    host.pressOrKeyAwaited(); // undone
    EXPECT_EQ(host.undoHistory().redoable(), 1u);
    showRow("設定保存：SCENE");
    host.followLegend();
    EXPECT_EQ(notesOf(host.legend()).find("names the picture"), std::string::npos)
        << notesOf(host.legend());
}

// The menu's legend gives the undo keys with the steps that can be undone and redone, each only
// while there is one; a dialog's has none. Each step draws a row 25 or plays a line, and the
// program then waits at the menu again; the legend's last line follows the history.
TEST(RealtimeHost, TheMenusLegendCountsTheStepsToUndoAndRedo) {
    const std::string windowKeys = " · F11 legend · F12 screenshot · Shift+F12 clip";
    const struct {
        const char* what;
        std::string step; // a row 25 drawn (the menu's count, or a dialog), or a line played
        std::string lastLine;
    } steps[] = {
        {"the session's start", "",
         "Hairs: 000 · F11 legend · F12 screenshot · Shift+F12 clip "
         "· Alt+Enter fullscreen"},
        {"a hair", "menu 001", "Hairs: 001 · Ctrl+Z Undo (1)" + windowKeys},
        {"another", "menu 002", "Hairs: 002 · Ctrl+Z Undo (2)" + windowKeys},
        {"a dialog has no undo keys", "row", "Density: ↑ ↓ change, ESC or RETURN done"},
        {"back at the menu: no step", "menu 002", "Hairs: 002 · Ctrl+Z Undo (2)" + windowKeys},
        {"Ctrl+Z", "key CTRL+Z",
         "Hairs: 001 · Ctrl+Z Undo (1) · Ctrl+Y Redo (1) · F11 legend · F12 screenshot"},
        {"an undo line", "undo", "Hairs: 000 · Ctrl+Y Redo (2)" + windowKeys},
        {"an undo with none left does nothing", "undo",
         "Hairs: 000 · Ctrl+Y Redo (2)" + windowKeys},
        {"Ctrl+Shift+Z redoes", ProbeHost::windowCtrlShiftZ,
         "Hairs: 001 · Ctrl+Z Undo (1) · Ctrl+Y Redo (1) · F11 legend · F12 screenshot"},
        {"Ctrl+Y", "key CTRL+Y", "Hairs: 002 · Ctrl+Z Undo (2)" + windowKeys},
        {"a redo with none left does nothing", "redo", "Hairs: 002 · Ctrl+Z Undo (2)" + windowKeys},
        {"an undo, then", "undo",
         "Hairs: 001 · Ctrl+Z Undo (1) · Ctrl+Y Redo (1) · F11 legend · F12 screenshot"},
        {"a new step drops what could be redone", "menu 003",
         "Hairs: 003 · Ctrl+Z Undo (2)" + windowKeys},
    };
    host::Options options;
    options.programArgs = {"vilo"};
    ProbeHost host(options);
    switchOn(host);
    showEditorMenu();
    host.userLine("key F2"); // past the first run's tip
    pc98::keyboard::flush();
    host.inputIdle(); // the program has read the key
    for (const auto& s : steps) {
        if (s.step.rfind("menu ", 0) == 0)
            showRow(std::string(menuRow).substr(0, std::string(menuRow).size() - 3) +
                    s.step.substr(5));
        else if (s.step == "row")
            showRow(densityDialog);
        else if (!s.step.empty())
            host.play(s.step);
        host.followLegend();
        // The menu's wait, which ends a step and where undos are done. A dialog waits elsewhere.
        if (s.step != "row") host.pressOrKeyAwaited();
        host.followLegend();
        ASSERT_FALSE(host.legend().lines.empty()) << s.what;
        EXPECT_EQ(host.legend().lines.back(), s.lastLine) << s.what;
    }
}

namespace {

// The program runs in a real-time host on a virtual clock. The user's batches of lines come one
// at each of the program's waits for input (an empty one lets a wait pass). Once the program
// waits at the menu after the last, with nothing asked, the host reports on standard error the
// menu's count, whether an undo was refused, and the steps to redo, and the process ends.
class BatchHost : public ProbeHost {
  public:
    BatchHost(const host::Options& options, std::vector<std::string> batches)
        : ProbeHost(options), batches_(std::move(batches)) {}

    bool inputIdle() override {
        if (ProbeHost::inputIdle()) return true;
        if (next_ < batches_.size()) {
            std::istringstream lines(batches_[next_++]);
            bool any = false;
            for (std::string line; std::getline(lines, line, '|'); any = true) userLine(line);
            endInputBatch();
            return any;
        }
        // The menu's wait, with nothing asked or held; or a program that never gets there.
        const bool settled = waitsAtMenu() && !asksAtNextWait() && !undoHistory().asking();
        if (!settled && ++idlesAfter_ < 200) return false;
        followLegend();
        // The menu bar's count, as row 25 shows it.
        const std::string row = host::shownMessageLine();
        const size_t at = row.rfind("毛:");
        const std::string count = at == std::string::npos ? "none" : row.substr(at);
        std::fprintf(stderr, "count %s refused %s redo %zu\n", count.c_str(),
                     notesOf(legend()).find("Undo and redo wait") == std::string::npos ? "no"
                                                                                       : "yes",
                     undoHistory().redoable());
        std::fflush(stderr);
        std::_Exit(7);
    }

  private:
    std::vector<std::string> batches_;
    size_t next_ = 0;
    int idlesAfter_ = 0;
};

[[noreturn]] void runBatches(const std::vector<std::string>& batches) {
    const int null = ::open("/dev/null", O_WRONLY); // the closing screen is not the test's
    if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) std::exit(3);
    host::Options options;
    options.programArgs.push_back("vilo");
    options.machine.fixedSeed = true;
    options.machine.seed = 1;
    BatchHost runner(options, batches);
    test::runProgramIn(runner, options);
}

} // namespace

// The program itself: an undo the moment a hair's tip is released, or a growth has rung its bell,
// reaches the menu's wait and takes the step back. One at the tip, or in a dialog, is refused.
// Each batch's lines come together ('|' between them).
TEST(RealtimeHostDeathTest, AnUndoOnTheWayToTheMenuIsDoneThere) {
    const std::vector<std::string> hair = {"move 100 100|press left", "release left",
                                           "move 200 150", "press left"};
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = hair;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const struct {
        const char* what;
        std::vector<std::string> batches;
        const char* report;
    } cases[] = {
        {"a hair planted", with({"release left"}), "count 毛:001 refused no redo 0"},
        {"an undo with the tip's release", with({"release left|undo"}),
         "count 毛:000 refused no redo 1"},
        {"Ctrl+Z at the wait after the release", with({"release left", "key CTRL+Z"}),
         "count 毛:000 refused no redo 1"},
        {"an undo with the tip's press", with({"undo", "release left"}),
         "count 毛:001 refused yes redo 0"},
        // The density dialog left is a step: nothing is left to redo.
        {"a key behind the undo follows it", with({"release left|undo|key F2", "", "", "key ESC"}),
         "count 毛:000 refused no redo 0"},
        // Each press and release reach the program in turn: a hair planted after the undo.
        {"a hair behind the undo follows it",
         with({"release left|undo|move 50 50|press left|release left|move 80 80|press left|release "
               "left"}),
         "count 毛:001 refused no redo 0"},
        {"an undo in a dialog", with({"release left", "key F3", "undo", "key ESC"}),
         "count 毛:001 refused yes redo 0"},
        {"an undo at the first wait after a growth",
         with({"release left", "", "key F1", "key RETURN", "undo"}),
         "count 毛:001 refused no redo 1"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(runBatches(c.batches), testing::ExitedWithCode(7), c.report) << c.what;
}
