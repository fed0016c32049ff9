// Tests of the program's entry and its one way out: the start-up order as the trace shows it,
// the closing screen and its bytes, exit status 1 on every path, the user's key table given back
// cleaned, the codes of the program's key table, the break guard, the way out taken when the
// machine is switched off, the seed, and the start values of the process-wide state.
#include "program_test.h"

#include <algorithm>
#include <ctime>

#include "app/break_guard.h"
#include "app/editor.h"
#include "app/key_table.h"
#include "app/quit.h"
#include "hair/growth_settings.h"
#include "hair/hair_table.h"
#include "host/run/png.h"
#include "pc98/dos_crt.h"
#include "pc98/keyboard.h"
#include "pc98/pc98.h"
#include "picture/palette.h"

namespace {

using namespace programtest;
using pc98::Key;

// The default palette as red, green, blue of entries 0 to 15.
constexpr int defaultLevels[16][3] = {
    {0, 0, 0},   {0, 0, 12},  {12, 0, 0},   {12, 0, 12},  {0, 12, 0}, {0, 12, 12},
    {12, 12, 0}, {7, 7, 7},   {12, 12, 12}, {0, 0, 15},   {15, 0, 0}, {15, 0, 15},
    {0, 15, 0},  {0, 15, 15}, {15, 15, 0},  {15, 15, 15},
};

const std::string farewell = "(^^)/~~~ \xBB\xB2\xC5\xD7\xAF!";
const std::string noMemory = "\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xC8\x82\xA2"
                             "\x82\xE6\x82\xA4\x82\xC5\x82\xB7.";

std::string address(pc98::FarAddress a) {
    return fmt("%04X:", a.segment) + fmt("%04X", a.offset);
}

pc98::FarAddress vector(int v) {
    return {pc98::peekWord(0, static_cast<uint16_t>(v * 4 + 2)),
            pc98::peekWord(0, static_cast<uint16_t>(v * 4))};
}

std::string vectors(int from, int to) {
    std::string out;
    for (int v = from; v <= to; ++v) out += address(vector(v)) + " ";
    return out;
}

std::string drainKeyboard() {
    std::string out;
    for (int b; (b = pc98::keyboard::pop()) >= 0;) out += static_cast<char>(b);
    return out;
}

class ProgramLifecycle : public ProgramTest {};

TEST_F(ProgramLifecycle, StartUpRunsInItsFixedOrder) {
    pc98::Config seeded = config;
    seeded.fixedSeed = true;
    seeded.seed = 4321;
    switchOn(seeded);
    pressWhenWaiting({Key::Esc});
    ASSERT_EQ(1, runProgram({"vilo"}));

    const std::string handler = address(pc98::interruptRoutine(breakHandler));
    std::vector<std::string> expected = {
        "srand 4321",
        "dos getvect 23 -> 0060:0020",
        "dos setvect 23 " + handler,
        fmt("int DC CL=0C AX=0000 keytable read 1000:%04X", savedKeyTable.offset),
        fmt("int DC CL=0D AX=0000 keytable write 1000:%04X", programKeyTable.offset),
        "LIO GINIT",
        "LIO GSCREEN 3 0 0 1",
        "LIO GVIEW 0,0 639,399 area FF border FF",
        "out A2 0C",
        "LIO GCOLOR1 bg 0 border FF fg 0 mode 2",
    };
    for (int i = 0; i < 16; ++i) {
        expected.push_back(fmt("out A8 %02X", i));
        expected.push_back(fmt("out AA %02X", defaultLevels[i][1]));
        expected.push_back(fmt("out AC %02X", defaultLevels[i][0]));
        expected.push_back(fmt("out AE %02X", defaultLevels[i][2]));
    }
    for (const char* line : {"out A6 01", "LIO GCLS", "out A6 00", "LIO GCLS", "out A2 0D",
                             "dos write handle 1 \"\\e[2J\"", "dos write handle 1 \"\\e[>5h\"",
                             "dos write handle 1 \"\\e[>1h\""})
        expected.push_back(line);

    std::vector<std::string> got = trace();
    got.resize(std::min(got.size(), expected.size()));
    EXPECT_EQ(expected, got);
}

TEST_F(ProgramLifecycle, SeedIsTheLowSixteenBitsOfTheClock) {
    const long before = std::time(nullptr);
    pressWhenWaiting({Key::Esc});
    ASSERT_EQ(1, runProgram({"vilo"}));
    const long after = std::time(nullptr);
    std::vector<std::string> seeds =
        trace([](const std::string& l) { return l.rfind("srand ", 0) == 0; });
    ASSERT_EQ(1u, seeds.size());
    const long seed = std::stol(seeds[0].substr(6));
    EXPECT_TRUE(seed >= (before & 0xFFFF) && seed <= (after & 0xFFFF)) << seeds[0];
}

TEST_F(ProgramLifecycle, EditorPathWritesExactlyTheStartMenuBarAndClosingScreen) {
    pressWhenWaiting({Key::Esc});
    ASSERT_EQ(1, runProgram({"vilo"}));
    // ESC in the editor rings the bell once and ends the run without a question.
    const std::string expected = std::string(esc) + "[2J" + esc + "[>5h" + esc + "[>1h" +
                                 menuBarBytes("000") + "\a" + closingBytes(thanks);
    EXPECT_EQ(hex(expected), hex(console()));
}

TEST_F(ProgramLifecycle, ClosingScreenShowsMessageBannerAndNoticeInTheirColours) {
    pressWhenWaiting({Key::Esc});
    ASSERT_EQ(1, runProgram({"vilo"}));

    struct Row {
        int row;
        std::string bytes;
        uint8_t attribute;
    } rows[] = {
        {1, thanks, 0xE1},
        {2, "Vilo.exe(\xCE\xDB\xD0\xC2\xAA\xD9) ver1.0", 0xC3},
        {3, sjis("vilo 1.0 : PC-9801 版 Vilo.exe の移植"), 0xA5},
    };
    for (const Row& r : rows) {
        const int length = static_cast<int>(r.bytes.size());
        EXPECT_EQ(hex(r.bytes), hex(rowBytes(r.row, 1, length))) << "row " << r.row;
        for (int c = 1; c <= length; ++c)
            ASSERT_EQ(r.attribute, pc98::text::cell(r.row, c).attribute)
                << "row " << r.row << " column " << c;
        EXPECT_EQ(std::string(80 - length, ' '), rowBytes(r.row, length + 1)) << "row " << r.row;
    }
    for (int row = 4; row <= 24; ++row) EXPECT_EQ(std::string(80, ' '), rowBytes(row));
    EXPECT_EQ(0xE1, pc98::text::currentAttribute());
    EXPECT_TRUE(pc98::text::cursorVisible());
    EXPECT_TRUE(pc98::text::functionKeyLineShown());
    EXPECT_FALSE(pc98::graphicsDisplayOn());

    // The screen as the monitor shows it, with blinking text lit: white, yellow, a cyan band.
    auto image = std::make_unique<pc98::ScreenImage>();
    pc98::composeScreen(*image, pc98::ComposeOptions{});
    const std::string png = ::testing::TempDir() + "vilo_program_closing_screen.png";
    std::string error;
    EXPECT_TRUE(host::savePng(png, *image, error)) << error;
    auto coloursOfRow = [&](int row) {
        std::vector<uint32_t> seen;
        for (int y = (row - 1) * 16; y < row * 16; ++y)
            for (int x = 0; x < 640; ++x) {
                uint32_t p = image->pixels[y * 640 + x];
                if (std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
            }
        std::sort(seen.begin(), seen.end());
        return seen;
    };
    EXPECT_EQ((std::vector<uint32_t>{0x000000, 0xFFFFFF}), coloursOfRow(1)) << png;
    EXPECT_EQ((std::vector<uint32_t>{0x000000, 0xFFFF00}), coloursOfRow(2)) << png;
    EXPECT_EQ((std::vector<uint32_t>{0x000000, 0x00FFFF}), coloursOfRow(3)) << png;
    // A reversed cell is mostly lit: the notice's first cell, and the key line's first label.
    auto lit = [&](int row, int column, uint32_t colour) {
        int n = 0;
        for (int y = (row - 1) * 16; y < row * 16; ++y)
            for (int x = (column - 1) * 8; x < column * 8; ++x)
                n += image->pixels[y * 640 + x] == colour;
        return n;
    };
    EXPECT_GT(lit(3, 1, 0x00FFFF), 64) << png;
    EXPECT_GT(lit(25, 2, 0xFFFFFF), 64) << png;

    pc98::ComposeOptions unlit;
    unlit.blinkShown = false;
    pc98::composeScreen(*image, unlit);
    EXPECT_EQ((std::vector<uint32_t>{0x000000}), coloursOfRow(2)) << "the banner blinks";
}

// How a run ends on each of its paths.
struct EndCase {
    const char* name;
    std::vector<std::string> args;
    unsigned nearHeap;
    std::vector<Key> keys; // pressed one at a time
    bool switchOff;        // the machine is switched off at the first wait instead
    std::string message;
};

TEST_F(ProgramLifecycle, EveryPathEndsWithStatusOneAndGivesBackWhatStartUpChanged) {
    const EndCase cases[] = {
        {"editor left with ESC", {"vilo"}, 0x8000, {Key::Esc}, false, thanks},
        {"editor left with F10", {"vilo"}, 0x8000, {Key::F10, Key::Return}, false, thanks},
        {"playback finished",
         {"vilo", "NOFILE.HAI"},
         0x8000,
         {Key::Return, Key::Return},
         false,
         farewell},
        {"no memory for the LIO work area", {"vilo"}, 4096, {}, false, noMemory},
        {"window closed in the editor", {"vilo"}, 0x8000, {}, true, thanks},
        {"window closed during playback", {"vilo", "NOFILE.HAI"}, 0x8000, {}, true, thanks},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        pc98::Config cfg = config;
        cfg.nearHeap = c.nearHeap;
        switchOn(cfg);
        uint8_t userTable[pc98::keyboard::keyTableSize];
        pc98::keyboard::readKeyTable(userTable);
        const std::string lioVectors =
            vectors(0xA0, 0xAF) + vectors(0xC5, 0xC5) + vectors(0xCE, 0xCE);
        const std::string breakVector = address(vector(0x23));
        if (c.switchOff) {
            host.feed = [] {
                pc98::switchOff();
                return true;
            };
        } else {
            pressWhenWaiting(c.keys);
        }

        EXPECT_EQ(1, runProgram(c.args));
        EXPECT_EQ(
            hex(closingBytes(c.message)),
            hex(console().substr(console().size() -
                                 std::min(console().size(), closingBytes(c.message).size()))));
        EXPECT_TRUE(std::equal(userTable, userTable + sizeof userTable, pc98::keyboard::keyTable()))
            << "the user's key table is back";
        EXPECT_EQ(breakVector, address(vector(0x23)));
        EXPECT_EQ(lioVectors, vectors(0xA0, 0xAF) + vectors(0xC5, 0xC5) + vectors(0xCE, 0xCE));
        EXPECT_FALSE(pc98::graphicsDisplayOn());
    }
}

TEST_F(ProgramLifecycle, SwitchedOffWhileQuittingWritesTheClosingScreenOnceWithItsMessage) {
    registerWayOut();
    pc98::switchOff();
    // The first call into the machine takes the way out, which starts the closing screen again.
    EXPECT_EQ(1, exitStatusOf([] { quitWithMessage(playbackDoneMessage); }));
    EXPECT_EQ(hex(closingBytes(farewell)), hex(console()));
}

TEST_F(ProgramLifecycle, NoMemoryEndsBeforeAnythingIsDrawn) {
    pc98::Config small = config;
    small.nearHeap = 4096;
    switchOn(small);
    ASSERT_EQ(1, runProgram({"vilo"}));
    std::vector<std::string> lio =
        trace([](const std::string& l) { return l.rfind("LIO", 0) == 0 || l == "out A2 0D"; });
    EXPECT_TRUE(lio.empty()) << lio.front();
    EXPECT_EQ(hex(closingBytes(noMemory)), hex(console()));
}

TEST_F(ProgramLifecycle, UserKeyTableComesBackWithTheBytesBehindEachNulZeroed) {
    uint8_t user[pc98::keyboard::keyTableSize];
    pc98::keyboard::defaultKeyTable(user);
    auto put = [&](int at, const std::string& bytes) {
        std::copy(bytes.begin(), bytes.end(), user + at);
    };
    put(0, std::string("AB\0junk-in-f1!", 14));                  // F1: bytes behind the NUL
    put(11 * 16 + 3, "xyz");                                     // SHIFT+F2: ESC b, NUL, then junk
    put(12 * 16, "0123456789ABCDEF");                            // SHIFT+F3: no NUL in its field
    put(320, std::string("R\0zz\0q", 6));                        // ROLL UP
    put(320 + 9 * 6, "HELPME");                                  // HELP: no NUL in its field
    put(320 + 10 * 6, std::string("\0\x1e\x1e\x1e\x1e\x1e", 6)); // SHIFT+HOME/CLR: empty
    pc98::keyboard::writeKeyTable(user);

    uint8_t expected[pc98::keyboard::keyTableSize];
    std::copy(user, user + sizeof user, expected);
    std::fill(expected + 3, expected + 16, 0);                    // F1 after "AB"
    std::fill(expected + 11 * 16 + 3, expected + 11 * 16 + 6, 0); // SHIFT+F2 after ESC b
    std::fill(expected + 321 + 1, expected + 326, 0);             // ROLL UP after "R"
    std::fill(expected + 320 + 60 + 1, expected + 320 + 66, 0);   // SHIFT+HOME/CLR

    pressWhenWaiting({Key::Esc});
    ASSERT_EQ(1, runProgram({"vilo"}));
    EXPECT_EQ(hex(std::string(expected, expected + sizeof expected)),
              hex(std::string(pc98::keyboard::keyTable(),
                              pc98::keyboard::keyTable() + pc98::keyboard::keyTableSize)));
}

TEST_F(ProgramLifecycle, DuringTheRunEachKeyDeliversItsOneCode) {
    writeFunctionKeyCodes();
    installKeyTable();
    const struct {
        Key key;
        std::string bytes;
    } cases[] = {
        {Key::F1, "\x02"},      {Key::F2, "\x06"},     {Key::F3, "\x0A"},
        {Key::F4, "\x0B"},      {Key::F5, "\x0C"},     {Key::F6, "\x0F"},
        {Key::F7, "\x14"},      {Key::F8, "\x16"},     {Key::F9, "\x19"},
        {Key::F10, "\x1C"},     {Key::RollUp, "\x17"}, {Key::RollDown, "\x1A"},
        {Key::Ins, "\x12"},     {Key::Del, "\x07"},    {Key::Up, "\x05"},
        {Key::Left, "\x13"},    {Key::Right, "\x04"},  {Key::Down, "\x18"},
        {Key::HomeClr, "\x01"}, {Key::Help, "\x15"},   {Key::ShiftHomeClr, "\x11"},
        {Key::ShiftF1, ""},     {Key::ShiftF5, ""},    {Key::ShiftF10, ""},
        {Key::Return, "\x0D"},  {Key::Esc, "\x1B"},
    };
    for (const auto& c : cases) {
        pc98::pressKey(c.key);
        EXPECT_EQ(hex(c.bytes), hex(drainKeyboard())) << "key " << static_cast<int>(c.key);
    }
    int nonZero = 0;
    const uint8_t* own = keyTableBytes(programKeyTable);
    for (int i = 0; i < keyTableSize; ++i) nonZero += own[i] != 0;
    EXPECT_EQ(21, nonZero) << "only the first byte of 21 entries is set";
}

TEST_F(ProgramLifecycle, ShiftF1DeliversNothingSoTheEditorReadsF1) {
    pressWhenWaiting({Key::ShiftF1, Key::F1, Key::Return, Key::Esc});
    ASSERT_EQ(1, runProgram({"vilo"}));
    std::vector<std::string> reads =
        trace([](const std::string& l) { return l.rfind("dos getch", 0) == 0; });
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ("dos getch -> 02", reads[0]);
}

TEST_F(ProgramLifecycle, BreakGuardInstallsOnceAndRemovesOnce) {
    const pc98::FarAddress before = vector(0x23);
    EXPECT_EQ(0, removeBreakGuard()) << "no guard installed";
    EXPECT_EQ(address(before), address(vector(0x23)));
    EXPECT_EQ(1, installBreakGuard());
    EXPECT_EQ(address(pc98::interruptRoutine(breakHandler)), address(vector(0x23)));
    EXPECT_EQ(0, installBreakGuard());
    EXPECT_EQ(1, removeBreakGuard());
    EXPECT_EQ(address(before), address(vector(0x23)));
    EXPECT_EQ(0, removeBreakGuard());
}

TEST_F(ProgramLifecycle, BreakGuardGivesBackTheVectorItFound) {
    const pc98::FarAddress other{0x1234, 0x0042};
    pc98::pokeWord(0, 0x23 * 4, other.offset);
    pc98::pokeWord(0, 0x23 * 4 + 2, other.segment);
    ASSERT_EQ(1, installBreakGuard());
    ASSERT_EQ(1, removeBreakGuard());
    EXPECT_EQ(address(other), address(vector(0x23)));
}

TEST_F(ProgramLifecycle, BreakWithTheGuardChangesNothing) {
    ASSERT_EQ(1, installBreakGuard());
    pc98::breakKey();
    EXPECT_EQ(-1, exitStatusOf([] { pc98::conPrintf("after"); }));
    EXPECT_EQ("after", console());
}

TEST_F(ProgramLifecycle, BreakWithoutTheGuardEndsTheProcess) {
    pc98::breakKey();
    EXPECT_EQ(130, exitStatusOf([] { pc98::conPrintf("after"); }));
}

TEST_F(ProgramLifecycle, BreakDuringTheRunLeavesTheRunGoingOn) {
    int step = 0;
    host.feed = [&step] {
        if (step == 2) return false;
        if (step++ == 0)
            pc98::breakKey();
        else
            pc98::pressKey(Key::Esc);
        return true;
    };
    ASSERT_EQ(1, runProgram({"vilo"}));
    EXPECT_EQ(27, lastKey);
    EXPECT_EQ(1u, trace([](const std::string& l) { return l == "break"; }).size());
    EXPECT_EQ(hex(closingBytes(thanks)),
              hex(console().substr(console().size() - closingBytes(thanks).size())));
}

TEST_F(ProgramLifecycle, PlaybackReportsEachScriptThenBeepsThreeTimesAndAsksOnce) {
    const std::string script = ::testing::TempDir() + "vilo_program_script.hai";
    {
        std::ofstream out(script);
        out << "K,1,2,3,4\n";
    }
    pressWhenWaiting({Key::Return, Key::Return});
    ASSERT_EQ(1, runProgram({"vilo", "NOFILE.HAI", script}));
    std::remove(script.c_str());

    const std::string all = console();
    const std::string parts[] = {
        std::string(esc) + "[32m" + sjis("ファイルが読み込めません.") + ":" + esc + "[5;37m" +
            "NOFILE.HAI",
        std::string(esc) + "[5;37m" + script + sjis(" を再生中！！"),
        "\a\a\a",
        std::string(esc) + "[32m" + sjis("完了しました。") + ":" + esc + "[5;37m" +
            sjis(" 何かキーを押してください."),
        closingBytes(farewell),
    };
    size_t at = 0;
    for (const std::string& part : parts) {
        size_t found = all.find(part, at);
        ASSERT_NE(std::string::npos, found) << "missing, in this order: " << hex(part);
        at = found + part.size();
    }
    EXPECT_EQ(at, all.size());
    EXPECT_EQ(3, host.bells);
}

TEST_F(ProgramLifecycle, StateStartsWithItsStartValues) {
    pressWhenWaiting({Key::Esc});
    ASSERT_EQ(1, runProgram({"vilo"}));
    EXPECT_EQ(0, hairCount);
    for (const HairRecord& r : hairTable)
        ASSERT_TRUE(r.rootX == 0 && r.rootY == 0 && r.tipX == 0 && r.tipY == 0 && r.length == 0 &&
                    r.angle == 0);
    EXPECT_EQ(1, growthSettings.density);
    EXPECT_EQ(5, growthSettings.curl);
    EXPECT_EQ(0, growthSettings.hairColor);
    EXPECT_EQ(5, growthSettings.speed);
    for (int i = 0; i < 16; ++i) {
        const PaletteEntry& e = workingPalette.entry[i];
        EXPECT_EQ(defaultLevels[i][0], e.red) << "entry " << i;
        EXPECT_EQ(defaultLevels[i][1], e.green) << "entry " << i;
        EXPECT_EQ(defaultLevels[i][2], e.blue) << "entry " << i;
    }
    EXPECT_EQ('\0', pictureName[0]);
    EXPECT_EQ('\0', scriptName[0]);
}

} // namespace
