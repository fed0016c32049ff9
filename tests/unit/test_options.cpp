// The command line: options anywhere before `--`, values, and clear errors.
#include "host/run/options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

namespace {

bool parse(std::vector<std::string> args, host::Options& options, std::string& error) {
    args.insert(args.begin(), "vilo");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return host::parseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

} // namespace

TEST(Options, HostOptionsAreTakenOutAndTheRestIsTheProgramsArguments) {
    host::Options o;
    std::string error;
    ASSERT_TRUE(parse({"--headless",
                       "a.hai",
                       "--seed",
                       "42",
                       "--input=t.tape",
                       "--no-mouse",
                       "--scale",
                       "3",
                       "--aspect",
                       "4:3",
                       "--trace",
                       "t.log",
                       "--console-log",
                       "c.log",
                       "--screenshot",
                       "s.PNG",
                       "--drive",
                       "b=/tmp",
                       "--fullscreen",
                       "--save-input",
                       "s.tape",
                       "--filter",
                       "linear",
                       "--fill",
                       "--",
                       "--b.hai"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.inputTape, "t.tape");
    EXPECT_EQ(o.saveInputPath, "s.tape");
    EXPECT_TRUE(o.machine.fixedSeed);
    EXPECT_EQ(o.machine.seed, 42u);
    EXPECT_FALSE(o.machine.mouseDriver);
    EXPECT_EQ(o.scale, 3);
    EXPECT_EQ(o.aspect, host::Aspect::FourThree);
    EXPECT_EQ(o.tracePath, "t.log");
    EXPECT_EQ(o.consoleLogPath, "c.log");
    EXPECT_EQ(o.screenshotPath, "s.PNG");
    ASSERT_EQ(o.machine.drives.size(), 1u);
    EXPECT_EQ(o.machine.drives[0].letter, 'B');
    EXPECT_EQ(o.machine.drives[0].directory, "/tmp");
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.filter, host::Filter::Linear);
    EXPECT_TRUE(o.fill);
    EXPECT_EQ(o.programArgs, (std::vector<std::string>{"vilo", "a.hai", "--b.hai"}));
}

TEST(Options, TheFilterIsSharpUnlessAskedAndEachNameIsTaken) {
    const std::pair<const char*, host::Filter> cases[] = {
        {nullptr, host::Filter::Sharp},
        {"sharp", host::Filter::Sharp},
        {"nearest", host::Filter::Nearest},
        {"linear", host::Filter::Linear},
    };
    for (const auto& [name, filter] : cases) {
        host::Options o;
        std::string error;
        std::vector<std::string> args;
        if (name) args = {"--filter", name};
        ASSERT_TRUE(parse(args, o, error)) << error;
        EXPECT_EQ(o.filter, filter) << (name ? name : "no --filter");
        EXPECT_FALSE(o.fill);
    }
}

// --legend: -1 (by the locale) unless asked; on and off taken.
TEST(Options, TheLegendFollowsTheLocaleUnlessAsked) {
    const std::pair<const char*, int> cases[] = {{nullptr, -1}, {"on", 1}, {"off", 0}};
    for (const auto& [name, legend] : cases) {
        host::Options o;
        std::string error;
        std::vector<std::string> args;
        if (name) args = {"--legend", name};
        ASSERT_TRUE(parse(args, o, error)) << error;
        EXPECT_EQ(o.legend, legend) << (name ? name : "no --legend");
    }
}

TEST(Options, ThePaceIsThePc98sUnlessAskedAndEachNameIsTaken) {
    const std::pair<const char*, pc98::Pace> cases[] = {
        {nullptr, pc98::Pace::PC98},
        {"pc98", pc98::Pace::PC98},
        {"off", pc98::Pace::Off},
    };
    for (const auto& [name, pace] : cases) {
        host::Options o;
        std::string error;
        std::vector<std::string> args;
        if (name) args = {"--pace", name};
        ASSERT_TRUE(parse(args, o, error)) << error;
        EXPECT_EQ(o.machine.pace, pace) << (name ? name : "no --pace");
    }
}

TEST(Options, TheWindowTitleNamesTheFirstScriptByItsFileName) {
    const struct {
        std::vector<std::string> args;
        const char* title;
    } cases[] = {
        {{}, "vilo"},
        {{"--scale", "2"}, "vilo"},
        {{"demo1.hai"}, "vilo \xe2\x80\x94 demo1.hai"},
        {{"samples/demo2.hai", "demo3.hai"}, "vilo \xe2\x80\x94 demo2.hai"},
        {{"--seed", "1", "/tmp/毛.hai"}, "vilo \xe2\x80\x94 毛.hai"},
        {{"--", "--odd.hai"}, "vilo \xe2\x80\x94 --odd.hai"},
    };
    for (const auto& c : cases) {
        host::Options o;
        std::string error;
        ASSERT_TRUE(parse(c.args, o, error)) << error;
        EXPECT_EQ(host::windowTitle(o), c.title) << c.args.size() << " arguments";
    }
}

TEST(Options, DriveFreeSpaceIsALetterAndAByteCountPerDrive) {
    host::Options o;
    std::string error;
    ASSERT_TRUE(parse({"--drive-free", "a=10", "--drive-free=C=0", "--drive-free", "Z=9000000000"},
                      o, error))
        << error;
    ASSERT_EQ(o.machine.driveFree.size(), 3u);
    const std::pair<char, int64_t> expected[] = {{'A', 10}, {'C', 0}, {'Z', 9000000000}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(o.machine.driveFree[i].letter, expected[i].first) << i;
        EXPECT_EQ(o.machine.driveFree[i].bytes, expected[i].second) << i;
    }
}

// Every number is parsed in 64 bits, whatever a long holds: a parse through a 32-bit long would
// refuse the top of --seed's range and cut --drive-free's byte counts above 2^31 - 1.
static_assert(std::is_same_v<decltype(&host::parseWholeNumber),
                             bool (*)(const std::string&, int64_t, int64_t, int64_t&)>,
              "command-line numbers are parsed in 64 bits");

TEST(Options, NumbersAreParsedIn64Bits) {
    struct Case {
        const char* text;
        int64_t min, max;
        bool taken;
        int64_t value;
    } cases[] = {
        {"1", 0, UINT32_MAX, true, 1},
        {"4294967295", 0, UINT32_MAX, true, 4294967295},
        {"4294967296", 0, UINT32_MAX, false, 0},
        {"2147483648", 0, INT64_MAX, true, 2147483648},
        {"4294967297", 0, INT64_MAX, true, 4294967297},
        {"9223372036854775807", 0, INT64_MAX, true, INT64_MAX},
        {"9223372036854775808", 0, INT64_MAX, false, 0},
        {"00000000004294967297", 0, INT64_MAX, true, 4294967297},
    };
    for (const Case& c : cases) {
        int64_t value = -7;
        EXPECT_EQ(host::parseWholeNumber(c.text, c.min, c.max, value), c.taken) << c.text;
        if (c.taken) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }

    host::Options o;
    std::string error;
    ASSERT_TRUE(parse({"--seed", "4294967295", "--drive-free", "B=4294967297"}, o, error)) << error;
    EXPECT_TRUE(o.machine.fixedSeed);
    EXPECT_EQ(o.machine.seed, 4294967295u);
    ASSERT_EQ(o.machine.driveFree.size(), 1u);
    EXPECT_EQ(o.machine.driveFree[0].bytes, int64_t{4294967297});
}

TEST(Options, ArgumentsReachTheProgramAsShiftJis) {
    host::Options o;
    std::string error;
    ASSERT_TRUE(parse({"毛.hai", "caf\xC3\xA9"}, o, error));
    EXPECT_EQ(o.programArgs[1], "\x96\xD1.hai");
    EXPECT_EQ(o.programArgs[2], "caf\xC3\xA9"); // no Shift-JIS code for é: the bytes as given
}

TEST(Options, BadOptionsAndValuesAreErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"--seed"}, "option --seed needs a value"},
        {{"--seed", "-1"}, "--seed needs a whole number"},
        {{"--seed", "4294967296"}, "--seed needs a whole number"},
        {{"--scale", "0"}, "--scale needs a whole number from 1 to 16"},
        {{"--scale", "2x"}, "--scale needs a whole number from 1 to 16"},
        {{"--aspect", "16:9"}, "--aspect needs square or 4:3"},
        {{"--filter", "bicubic"}, "--filter needs sharp, nearest or linear"},
        {{"--legend", "maybe"}, "--legend needs on or off"},
        {{"--pace", "pc88"}, "--pace needs pc98 or off"},
        {{"--fill=yes"}, "option --fill takes no value"},
        {{"--drive", "A"}, "--drive needs X=DIR"},
        {{"--drive", "1=/tmp"}, "--drive needs X=DIR"},
        {{"--drive", "A=/no/such/dir"}, "--drive A=/no/such/dir: no such directory"},
        {{"--drive-free", "A"}, "--drive-free needs X=BYTES"},
        {{"--drive-free", "A=ten"}, "--drive-free needs X=BYTES"},
        {{"--drive-free", "A=-1"}, "--drive-free needs X=BYTES"},
        {{"--drive-free", "1=10"}, "--drive-free needs X=BYTES"},
        {{"--drive-free", "A="}, "--drive-free needs X=BYTES"},
        {{"--screenshot", "shot.jpg"}, "--screenshot needs a file name ending in .png"},
        {{"--screenshot", "pics/.png"}, "--screenshot needs a file name ending in .png"},
        {{"--record", "run.png"}, "--record needs a file name ending in .gif"},
        // An output's name that is a folder's: its files would be hidden names inside it.
        {{"--save-planes", "pics/"}, "--save-planes needs a file name, not a folder: pics/"},
        {{"--save-planes", "."}, "--save-planes needs a file name, not a folder"},
        {{"--save-planes", "pics/.."}, "--save-planes needs a file name, not a folder"},
        {{"--screenshot", "shot.png/"}, "--screenshot needs a file name, not a folder"},
        {{"--trace", "/tmp/"}, "--trace needs a file name, not a folder"},
        {{"--console-log", "."}, "--console-log needs a file name, not a folder"},
        {{"--save-input", "tapes/"}, "--save-input needs a file name, not a folder"},
        // Single-dash words other than -h and -V are options that do not exist.
        {{"-x"}, "unknown option -x"},
        {{"a.hai", "-headless"}, "unknown option -headless"},
        {{"--input="}, "option --input needs a file name"},
        {{"--save-input"}, "option --save-input needs a value"},
        {{"--headless=yes"}, "option --headless takes no value"},
    };
    for (const Case& c : cases) {
        host::Options o;
        std::string error;
        EXPECT_FALSE(parse(c.args, o, error)) << c.args[0];
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.args[0] << " gave: " << error;
    }
}

TEST(Options, ShortHelpAndVersionAreAliasesBeforeTheEndOfOptions) {
    host::Options o;
    std::string error;
    ASSERT_TRUE(parse({"-h"}, o, error)) << error;
    EXPECT_TRUE(o.help);
    EXPECT_FALSE(o.version);
    ASSERT_TRUE(parse({"a.hai", "-V"}, o, error)) << error;
    EXPECT_TRUE(o.version);
    EXPECT_FALSE(o.help);
    EXPECT_EQ(o.programArgs, (std::vector<std::string>{"vilo", "a.hai"}));
    // After `--` they are scripts like any other name.
    ASSERT_TRUE(parse({"--", "-h", "-V"}, o, error)) << error;
    EXPECT_FALSE(o.help);
    EXPECT_FALSE(o.version);
    EXPECT_EQ(o.programArgs, (std::vector<std::string>{"vilo", "-h", "-V"}));
    // So is any name beginning with '-', and a lone '-'.
    ASSERT_TRUE(parse({"-", "--", "-x"}, o, error)) << error;
    EXPECT_EQ(o.programArgs, (std::vector<std::string>{"vilo", "-", "-x"}));
}

TEST(Options, UsageNamesTheKeysTheExitStatusesAndTheManualPage) {
    const std::string text = host::usage();
    for (const char* needle : {"-h, --help", "-V, --version", "Page Down, Page Up", "Pause", "End",
                               "F12", "Alt+Enter", "\n  70 ", "\n  130 ", "vilo(6)"})
        EXPECT_NE(text.find(needle), std::string::npos) << needle;
}
