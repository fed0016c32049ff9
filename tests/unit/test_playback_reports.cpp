// Playback's reports on standard error, the same in a window as headless: each file DOS could
// not open, once, and each prompt answered, a wrong line by its script and line. In a window the
// user answers (here a stand-in that presses RETURN at each wait, or closes the window); the
// prompt the run ends at is not reported.
#include "host/run/headless_host.h"
#include "host/run/options.h"
#include "host/run/run_host.h"
#include "pc98/machine.h"
#include "pc98/pc98.h"
#include "run_in_host.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A window without a display: virtual time, no frames, and a user who answers each wait for a
// key with RETURN, or closes the window at wait number `closeAt` (counted from 1).
class AnsweringWindow : public host::RunHost {
  public:
    AnsweringWindow(const host::Options& options, int closeAt)
        : RunHost(options), closeAt_(closeAt) {}
    uint64_t now() override { return time_; }
    void waitUntil(uint64_t deadline) override {
        if (deadline > time_) time_ = deadline;
    }
    void presentFrame() override {}
    bool showsFrames() override { return false; }
    void bell() override {}
    bool inputIdle() override {
        if (RunHost::inputIdle()) return true; // the tape's input
        ++waits_;
        if (waits_ == closeAt_ || waits_ > 20) { // bounded: a run that keeps asking ends
            deliverClose();
        } else {
            deliverKey(pc98::Key::Return);
        }
        endInputBatch();
        return true;
    }

  protected:
    void tapeEnded() override {}

  private:
    int closeAt_;
    int waits_ = 0;
    uint64_t time_ = 0;
};

struct ReportCase {
    const char* what;
    bool headless;
    int closeAt; // the window's user closes it at this wait; 0 never
    bool tape;   // a tape answers the first wait
    std::vector<std::string> reports;
};

// Plays the scripts with standard error in errors.txt; ends the process.
[[noreturn]] void play(const ReportCase& c, const std::vector<std::string>& scripts) {
    const int fd = ::open("errors.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_WRONLY); // the closing screen printed at the end
    if (fd < 0 || null < 0 || ::dup2(fd, STDERR_FILENO) < 0 || ::dup2(null, STDOUT_FILENO) < 0)
        std::exit(3);
    host::Options options;
    options.headless = c.headless;
    options.programArgs.push_back("vilo");
    for (const std::string& s : scripts) options.programArgs.push_back(s);
    std::unique_ptr<host::RunHost> runner =
        c.headless ? host::makeHeadless(options)
                   : std::make_unique<AnsweringWindow>(options, c.closeAt);
    if (c.tape) runner->setTapeText("key RETURN\n", "tape");
    test::runProgramIn(*runner, options);
}

// Every wait: the missing script's prompt, the two wrong lines (the second a piece of a long line
// whose first piece is a comment), and the end of playback. The prompts in English, and as shown
// for a user whose language is Japanese.
const char* const notFound = "vilo: NOFILE.HAI: not found";
const char* const cannotOpen = "vilo: Cannot read the script NOFILE.HAI.";
const char* const line2 = "vilo: BAD.HAI:2: A line of the script is wrong and is skipped.";
const char* const line4 = "vilo: BAD.HAI:4: A line of the script is wrong and is skipped.";
const std::pair<std::string, std::string> inJapanese[] = {
    {cannotOpen, "vilo: ファイルが読み込めません.:NOFILE.HAI"},
    {line2, "vilo: BAD.HAI:2: 記述に誤りがあります. 何かキーを押してください."},
    {line4, "vilo: BAD.HAI:4: 記述に誤りがあります. 何かキーを押してください."},
};

class PlaybackReportsDeathTest : public testing::TestWithParam<ReportCase> {};

TEST_P(PlaybackReportsDeathTest, NameEachFileNotOpenedAndEachPromptAnswered) {
    const ReportCase& c = GetParam();
    test::TempDir dir;
    {
        std::ofstream bad("BAD.HAI", std::ios::binary);
        bad << "M,0\r\nQ,wrong\r\n;ok\r\n;" << std::string(252, 'x') << "wrong\r\n";
    }
    for (const char* language : {"C.UTF-8", "ja_JP.UTF-8"}) {
        const bool japanese = language[0] == 'j';
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        ::setenv("LANG", language, 1);
        EXPECT_EXIT(play(c, {"NOFILE.HAI", "BAD.HAI"}), testing::ExitedWithCode(1), "");
        ::unsetenv("LANG");
        std::ifstream in("errors.txt", std::ios::binary);
        const std::string errors((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
        std::string expected;
        for (std::string r : c.reports) {
            for (const auto& [english, shown] : inJapanese)
                if (japanese && r == english) r = shown;
            expected += r + "\n";
        }
        EXPECT_EQ(expected, errors) << c.what << " with LANG=" << language;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, PlaybackReportsDeathTest,
    testing::Values(
        ReportCase{"headless", true, 0, false, {notFound, cannotOpen, line2, line4}},
        ReportCase{"window", false, 0, false, {notFound, cannotOpen, line2, line4}},
        ReportCase{"window closed at the end of playback",
                   false,
                   4,
                   false,
                   {notFound, cannotOpen, line2, line4}},
        ReportCase{
            "window closed at the first wrong line", false, 2, false, {notFound, cannotOpen}},
        // The tape's answer is not reported; the prompt its end comes at is.
        ReportCase{"headless after a tape", true, 0, true, {notFound, line2, line4}},
        ReportCase{"window after a tape", false, 0, true, {notFound, line2, line4}}));

} // namespace
