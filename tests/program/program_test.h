// What the tests of the program share: a machine switched on with a console log and a trace in
// the test's own files, the program loaded, runs of the program's entry that end in an exit,
// and the console bytes, trace lines and text screen rows to compare.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/program_load.h"
#include "common/sjis.h"
#include "fake_host.h"
#include "log_file.h"
#include "pc98/machine.h"
#include "pc98/pc98.h"
#include "pc98/text_screen.h"

namespace programtest {

// Bytes as "1B 5B 32 4A", for messages that show where two byte strings part.
inline std::string hex(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        out += buf;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

// printf into a string.
inline std::string fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string fmt(const char* format, ...) {
    char buf[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

// The Shift-JIS bytes of UTF-8 text, through the machine's own CP932 table.
inline std::string sjis(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(pc98::sjis::fromUtf8(utf8, out)) << "no Shift-JIS for " << utf8;
    return out;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A row of the text screen as bytes (a double-byte character gives its lead and trail byte).
inline std::string rowBytes(int row, int from = 1, int to = pc98::text::columns) {
    std::string out;
    for (int c = from; c <= to; ++c) {
        const pc98::text::Cell& cell = pc98::text::cell(row, c);
        out += static_cast<char>(cell.part == pc98::text::Part::Left ? cell.code >> 8
                                                                     : cell.code & 0xFF);
    }
    return out;
}

inline constexpr const char* esc = "\x1b";

// The menu bar as the console receives it, with the counter's three digits.
inline std::string menuBarBytes(const std::string& digits) {
    static const char* const labels[10] = {" 成長 ", "毛密度", "ちぢれ", " 速度 ", "毛の色",
                                           "全消去", "絵読込", "毛保存", "ﾊﾟﾚｯﾄ ", " 終了 "};
    static const int columns[10] = {2, 9, 16, 23, 30, 39, 46, 53, 60, 67};
    std::string out = std::string(esc) + "[7;36m";
    for (int i = 0; i < 10; ++i) out += fmt("\x1b[25;%dH", columns[i]) + sjis(labels[i]);
    return out + esc + "[37m" + esc + "[25;74H" + sjis("毛:") + digits;
}

// The closing screen as the console receives it after the given message (Shift-JIS).
inline std::string closingBytes(const std::string& message) {
    const std::string banner = "Vilo.exe(\xCE\xDB\xD0\xC2\xAA\xD9) ver1.0";
    const std::string notice = sjis("vilo 1.0 : PC-9801 版 Vilo.exe の移植");
    return std::string(esc) + "[2J" + esc + "[>5l" + esc + "[>1l" + esc + "[37m" + message +
           "\r\n" + esc + "[5;33m" + banner + "\r\n" + esc + "[7;36m" + notice + "\r\n" + esc +
           "[37m";
}

// "<(__)> ｱﾘｶﾞﾄｳｺﾞｻﾞｲﾏｼﾀ." and the other closing messages, byte by byte.
inline const std::string thanks =
    "<(__)> \xB1\xD8\xB6\xDE\xC4\xB3\xBA\xDE\xBB\xDE\xB2\xCF\xBC\xC0.";
// A test with the machine switched on and the program loaded.
class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // The process id keeps runs of other builds of the tests, at the same time, apart.
        const std::string stem =
            ::testing::TempDir() + "vilo_program_" + name + "." + std::to_string(::getpid());
        logPath = stem + ".console.bin";
        tracePath = stem + ".trace.txt";
        logFile = std::make_unique<test::LogFile>(logPath);
        traceFile = std::make_unique<test::LogFile>(tracePath);
        config.consoleLogStream = logFile->stream();
        config.traceStream = traceFile->stream();
        switchOn(config);
    }
    // Switches the machine on (again) with a configuration and loads the program; the console
    // log and the trace begin anew.
    void switchOn(const pc98::Config& c) {
        host = test::FakeHost{};
        logFile->empty();
        traceFile->empty();
        test::powerOn(host, c);
        loadProgram();
        mark = 0;
    }
    void TearDown() override {
        logFile.reset();
        traceFile.reset();
        std::remove(logPath.c_str());
        std::remove(tracePath.c_str());
    }
    // Everything written to the console so far.
    std::string console() {
        pc98::flushLogs();
        return readFile(logPath);
    }
    // What was written to the console since the last call of sinceMark (or since power-on).
    std::string sinceMark() {
        std::string all = console();
        std::string part = all.substr(mark);
        mark = all.size();
        return part;
    }
    void setMark() { mark = console().size(); }

    // The trace lines so far, those for which `keep` is true.
    std::vector<std::string> trace(const std::function<bool(const std::string&)>& keep = {}) {
        pc98::flushLogs();
        std::ifstream in(tracePath);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (!keep || keep(line)) lines.push_back(line);
        return lines;
    }

    // Keys pressed one at a time whenever the program waits for input.
    void pressWhenWaiting(std::vector<pc98::Key> keys) {
        pending = std::move(keys);
        host.feed = [this] {
            if (pending.empty()) return false;
            pc98::pressKey(pending.front());
            pending.erase(pending.begin());
            return true;
        };
    }

    // Steps taken one at a time whenever the program waits for input: each delivers input, or
    // only looks at the machine.
    void playSteps(std::vector<std::function<void()>> steps) {
        stepList = std::move(steps);
        nextStep = 0;
        host.feed = [this] {
            if (nextStep >= stepList.size()) return false;
            stepList[nextStep++]();
            return true;
        };
    }

    // Runs the program's entry with these arguments (the program's name first) until it ends;
    // returns the exit status, or -1 when it returned without ending the process.
    int runProgram(std::vector<std::string> args) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return exitStatusOf([&] { programMain(static_cast<int>(args.size()), argv.data()); });
    }

    // The exit status with which `run` ends the process, or -1 when it returns.
    static int exitStatusOf(const std::function<void()>& run) {
        try {
            run();
        } catch (const test::Terminated& t) {
            return t.status;
        }
        return -1;
    }

    test::FakeHost host;
    pc98::Config config;
    std::string logPath, tracePath;
    std::unique_ptr<test::LogFile> logFile, traceFile;
    size_t mark = 0;
    std::vector<pc98::Key> pending;
    std::vector<std::function<void()>> stepList;
    size_t nextStep = 0;
};

} // namespace programtest
