// Tests of the interactive editor through the program's entry, driven by keys and mouse events
// delivered whenever it waits: the mouse driver's set-up, the command of every key, planting
// (the table of lengths and angles, the full table, the right button, both buttons, the held
// first press, keys typed meanwhile) and the three value dialogs.
#include "program_test.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "app/editor.h"
#include "app/planting.h"
#include "console/cursor_query.h"
#include "hair/growth_settings.h"
#include "hair/hair_table.h"
#include "pc98/dos_crt.h"
#include "pc98/keyboard.h"
#include "pc98/text_screen.h"
#include "picture/palette.h"
#include "platform/lio.h"
#include "temp_dir.h"

namespace {

using namespace programtest;
using pc98::Key;
using pc98::MouseButton;
using Step = std::function<void()>;

// Input for playSteps, one step a call.
struct Steps {
    // Steps run while the program waits for input, so a check placed between two inputs sees the
    // editor as the first one left it. Whatever a step captures by reference must live until the
    // run has ended.
    std::vector<Step> list;
    // Each key becomes a step of its own, so keys({F2, Up, Return}) delivers three presses one
    // after another, not a buffer filled in one go.
    Steps& keys(std::initializer_list<Key> ks) {
        for (Key k : ks) list.push_back([k] { pc98::pressKey(k); });
        return *this;
    }
    Steps& move(int x, int y) {
        list.push_back([x, y] { pc98::mouseMoveTo(x, y); });
        return *this;
    }
    // The pointer to (x, y) and a button pressed there, in the same step.
    Steps& pressAt(int x, int y, MouseButton b = MouseButton::Left) {
        // Move and press share a step so that the press is seen at (x, y); as two steps, the
        // editor could poll in between and find the pointer moved with the button still up.
        list.push_back([x, y, b] {
            pc98::mouseMoveTo(x, y);
            pc98::mouseButton(b, true);
        });
        return *this;
    }
    Steps& release(MouseButton b = MouseButton::Left) {
        list.push_back([b] { pc98::mouseButton(b, false); });
        return *this;
    }
    // Four steps: press and release at the root, then press and release at the tip. The first
    // release matters, because the editor follows the pointer to a tip only after the root's
    // button is up.
    Steps& plant(int rootX, int rootY, int tipX, int tipY) {
        return pressAt(rootX, rootY).release().pressAt(tipX, tipY).release();
    }
    // Bytes typed in one step (Shift-JIS as they come from an input method).
    Steps& type(const std::string& bytes) {
        // The lambda holds its own copy of the string, since the step runs long after the caller's
        // temporary is gone. The length goes along explicitly, so nothing depends on a terminating
        // zero.
        list.push_back([bytes] {
            pc98::typeBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                            static_cast<int>(bytes.size()));
        });
        return *this;
    }
    // Used for checks and for input the other helpers cannot express, such as two buttons going
    // down in one step.
    Steps& then(Step s) {
        list.push_back(std::move(s));
        return *this;
    }
};

using Planes = std::array<std::array<uint8_t, 32000>, 4>;

// The planes are copied from the raw array into std::array so that a page can be kept in a
// variable and compared with == later.
Planes displayPage() {
    uint8_t raw[4][32000];
    pc98::readDisplayPage(raw);
    Planes planes;
    for (int p = 0; p < 4; ++p) std::memcpy(planes[p].data(), raw[p], 32000);
    return planes;
}

// A row takes 80 bytes for 640 pixels, the leftmost pixel in bit 7, and plane p supplies bit p of
// the colour. For (100, 100) that is byte 100 * 80 + 12 = 8012 and bit 7 - 4 = 3; the bit set in
// all four planes gives colour 15.
int colourAt(const Planes& planes, int x, int y) {
    const int byte = y * 80 + x / 8;
    const int bit = 7 - x % 8;
    int colour = 0;
    for (int p = 0; p < 4; ++p) colour |= ((planes[p][byte] >> bit) & 1) << p;
    return colour;
}

// Colour 0 at every pixel means every byte of all four planes is zero, so one set bit in one plane
// is enough to fail.
bool blank(const Planes& planes) {
    for (const auto& plane : planes)
        if (std::any_of(plane.begin(), plane.end(), [](uint8_t b) { return b != 0; })) return false;
    return true;
}

// Searching backwards from position 0 can match only at the start, so the rest of a long trace
// line is not scanned.
bool startsWith(const std::string& line, const char* prefix) {
    return line.rfind(prefix, 0) == 0;
}

// Fixture for whole runs of the editor: a test queues its input as steps, runs the program to its
// end, then looks at the console bytes, the call trace and the program's globals.
class ProgramEditor : public ProgramTest {
  protected:
    // Plays the steps, then ESC, through a run of the editor.
    void runEditorWith(Steps steps) {
        // The appended ESC ends the run and rings the bell once. Tests that count bells therefore
        // either check inside a step, before this ESC, or allow one extra. The steps are taken by
        // value, so the caller's list stays as it was.
        steps.keys({Key::Esc});
        playSteps(steps.list);
        // A fatal assertion leaves only this helper, not the test that called it; the test's later
        // checks still run after a failure here.
        ASSERT_EQ(1, runProgram({"vilo"}));
    }
    size_t traceLines() { return trace().size(); }
};

TEST_F(ProgramEditor, SetsTheMouseUpThenShowsTheMenuBar) {
    runEditorWith({});
    // Function 3 reads the pointer and buttons and is repeated for as long as the editor waits.
    // Its calls are left out so that the expected list does not depend on the number of polls.
    std::vector<std::string> calls = trace(
        [](const std::string& l) { return startsWith(l, "mouse ") && !startsWith(l, "mouse 3"); });
    const std::vector<std::string> expected = {
        "mouse 0 reset -> AX=FFFF",
        "mouse 12 set-up BX=0002",
        "mouse 4 position x 320 y 200",
        "mouse 1 show",
        "mouse 0 reset -> AX=FFFF", // ESC's command: hidden from before the key is read
        "mouse 1 show",             // until it has ended
        "mouse 0 reset -> AX=FFFF", // the run ends with the pointer hidden
    };
    EXPECT_EQ(expected, calls);
    const std::string start = std::string(esc) + "[2J" + esc + "[>5h" + esc + "[>1h";
    // Both sides go through hex because the bytes are mostly escape sequences and Shift-JIS, which
    // a failure message could not show legibly. The single bell is the ESC's.
    EXPECT_EQ(hex(start + menuBarBytes("000") + "\a" + closingBytes(thanks)), hex(console()));
}

TEST_F(ProgramEditor, WithoutAMouseDriverTheRunEndsBeforeTheMenuBar) {
    // The machine is switched on again with a changed copy of the configuration, leaving the
    // fixture's own untouched. No steps are queued: the run has to end by itself, after the screen
    // set-up but with no menu bar in its output.
    pc98::Config noMouse = config;
    noMouse.mouseDriver = false;
    switchOn(noMouse);
    ASSERT_EQ(1, runProgram({"vilo"}));
    const std::string start = std::string(esc) + "[2J" + esc + "[>5h" + esc + "[>1h";
    EXPECT_EQ(hex(start + closingBytes(sjis("mouse.sys が組み込まれていない."))), hex(console()));
}

TEST_F(ProgramEditor, KeysWithoutACommandRingTheBellOnce) {
    const std::initializer_list<Key> keys = {
        Key::Return, Key::Bs,       Key::Up,  Key::Down,         Key::Left,
        Key::Right,  Key::Help,     Key::Ins, Key::Del,          Key::HomeClr,
        Key::RollUp, Key::RollDown, Key::Tab, Key::ShiftHomeClr, Key::Space,
    };
    // Fifteen keys give fifteen bells and the closing ESC a sixteenth. Because the whole console
    // output is compared, a key that also redrew or printed something would fail the test.
    Steps steps;
    steps.keys(keys);
    runEditorWith(steps);
    const std::string start = std::string(esc) + "[2J" + esc + "[>5h" + esc + "[>1h";
    // Nothing but a bell for each key, and one for the ESC that ends the run.
    EXPECT_EQ(hex(start + menuBarBytes("000") + std::string(keys.size() + 1, '\a') +
                  closingBytes(thanks)),
              hex(console()));
    // The bell characters were counted in the console bytes above; this count checks that each one
    // also reached the host as a sound.
    EXPECT_EQ(static_cast<int>(keys.size()) + 1, host.bells);
}

TEST_F(ProgramEditor, QuitAsksAndOnlyReturnEnds) {
    // runEditorWith is not used here, since its extra ESC would end the run even if Return at the
    // question failed to. The first two questions are answered with ESC and Space, and only the
    // third with Return.
    playSteps(Steps().keys({Key::F10, Key::Esc, Key::F10, Key::Space, Key::F10, Key::Return}).list);
    ASSERT_EQ(1, runProgram({"vilo"}));
    const std::string question = std::string(esc) + "[32m" + sjis("終了していいですか？") + ":" +
                                 esc + "[5;37m" + sjis(" リターン or 他のキーを押してください.");
    const std::string all = console();
    int asked = 0;
    for (size_t at = all.find(question); at != std::string::npos; at = all.find(question, at + 1))
        ++asked;
    EXPECT_EQ(3, asked);
    // An ESC given as the answer is used up by the question; taken as a command it would have rung
    // the bell.
    EXPECT_EQ(0, host.bells);
    // 27 is the code of ESC: a quit confirmed with Return is expected to leave the same last key
    // as leaving with ESC.
    EXPECT_EQ(27, lastKey);
    // Only the tail is compared, as the earlier output holds three questions and the redrawn menu
    // bar. Output shorter than the closing bytes would make substr throw.
    EXPECT_EQ(hex(closingBytes(thanks)), hex(all.substr(all.size() - closingBytes(thanks).size())));
}

TEST_F(ProgramEditor, GrowWithoutHairsSaysSoWithoutABell) {
    Steps steps;
    // Return here answers the message, which waits for any key; without it the next key would be
    // swallowed by the message instead of reaching the editor.
    steps.keys({Key::F1}).then([this] { setMark(); }).keys({Key::Return});
    steps.then([this] { EXPECT_EQ(0, host.bells); });
    runEditorWith(steps);
    const std::string all = console();
    EXPECT_NE(std::string::npos,
              all.find(std::string(esc) + "[32m" + sjis("まだ一本も植えていませんよ(^_^)") + ":" +
                       esc + "[5;37m" + sjis(" 何かキーを押してください.")));
    // With an empty table the command stops at the message and does not go on to ask whether to
    // start.
    EXPECT_EQ(std::string::npos, all.find(sjis("準備はいいですか？")));
    EXPECT_EQ(1, host.bells) << "only the ESC that ends the run";
}

// A white hair from (100, 100) to (150, 50), its guide line on the display page.
Steps& plantAWhiteHair(Steps& steps) {
    // Starting from colour 0, one Left wraps to 15. This relies on the default colour: a second
    // call in the same run would step from 15 to 14. Colour 15 sets all four planes, so the guide
    // line stands out from an empty page.
    return steps.keys({Key::F5, Key::Left, Key::Return}).plant(100, 100, 150, 50);
}

TEST_F(ProgramEditor, GrowWithDensityZeroRestoresThePageAsksAndBeepsOnce) {
    Steps steps;
    // Density starts at 1, so a single Down brings it to 0 and growing then has no pass to make.
    steps.keys({Key::F2, Key::Down, Key::Return});
    plantAWhiteHair(steps);
    steps.then([this] {
        EXPECT_EQ(15, colourAt(displayPage(), 100, 100)) << "the guide line is drawn";
        setMark();
    });
    steps.keys({Key::F1, Key::Esc}); // ESC answers the question: it grows all the same
    steps.then([this] {
        EXPECT_TRUE(blank(displayPage())) << "the guide line is gone, nothing is grown";
        EXPECT_EQ(1, host.bells);
        EXPECT_NE(std::string::npos, sinceMark().find(sjis("準備はいいですか？")));
    });
    runEditorWith(steps);
    EXPECT_EQ(0, growthSettings.density);
    // Growing removes the guide lines from the page but keeps the hairs in the table.
    EXPECT_EQ(1, hairCount);
}

TEST_F(ProgramEditor, GrowRunsDensityPassesAndBeepsOnce) {
    Steps steps;
    steps.keys({Key::F2, Key::Up, Key::Return}); // density 2
    plantAWhiteHair(steps);
    size_t before = 0;
    // The guide line drawn by planting is also a GLINE of kind 0,0. Counting starts from this
    // point in the trace so that it is not taken for a grown segment.
    steps.then([&] { before = traceLines(); });
    steps.keys({Key::F1, Key::Space});
    steps.then([&] {
        std::vector<std::string> lines = trace();
        // One hair grown at density 2 gives 2 passes of 20 segments, 40 lines in all. The cast
        // keeps the iterator arithmetic signed.
        const auto strands = std::count_if(
            lines.begin() + static_cast<long>(before), lines.end(), [](const std::string& l) {
                return startsWith(l, "LIO GLINE") && l.find("kind 0,0") != std::string::npos;
            });
        EXPECT_EQ(2 * 20, strands) << "two passes of twenty segments";
        EXPECT_EQ(1, host.bells);
    });
    runEditorWith(steps);
}

TEST_F(ProgramEditor, EraseAllOnlyWithReturn) {
    Steps steps;
    plantAWhiteHair(steps);
    // The first F6 is answered with another key and must leave both the table and the page alone;
    // the second, with Return, clears both and rewrites the counter.
    steps.keys({Key::F6, Key::Space});
    steps.then([this] {
        EXPECT_EQ(1, hairCount);
        EXPECT_EQ(15, colourAt(displayPage(), 100, 100));
        setMark();
    });
    steps.keys({Key::F6, Key::Return});
    steps.then([this] {
        EXPECT_EQ(0, hairCount);
        EXPECT_TRUE(blank(displayPage()));
        EXPECT_NE(std::string::npos,
                  sinceMark().find(std::string(esc) + "[25;74H" + sjis("毛:") + "000"));
        EXPECT_EQ(0, host.bells);
    });
    runEditorWith(steps);
}

TEST_F(ProgramEditor, PlantingGivesTheLengthsAndAnglesOfTheTable) {
    // The values fit a vector with one added each way, dx = tipX - 100 + 1 and dy = 100 - tipY +
    // 1. Tip (110, 100) gives 11 and 1: length 11.05, kept as 11, and angle 5.2, kept as 5. Below
    // the root the angle is not the nearest degree: tip (100, 110) gives 1 and -9, which is 276.3
    // degrees, and 277 is expected.
    const struct {
        int tipX, tipY, length, angle;
    } rows[] = {
        {100, 100, 1, 45},  {110, 100, 11, 5},  {100, 90, 11, 85}, {90, 100, 9, 174},
        {100, 110, 9, 277}, {99, 111, 10, 271}, {99, 100, 1, 90},  {100, 101, 1, 0},
        {90, 110, 13, 226}, {129, 71, 42, 45},  {99, 101, 0, 0}, // no direction at all: planted
                                                                 // with angle 0
    };
    Steps steps;
    // All hairs share the root (100, 100) and are planted in row order, so row i ends up in record
    // i of the table and shows the counter i + 1.
    for (const auto& r : rows) steps.plant(100, 100, r.tipX, r.tipY);
    runEditorWith(steps);
    ASSERT_EQ(static_cast<int>(std::size(rows)), hairCount);
    const std::string all = console();
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(fmt("tip (%d, %d)", rows[i].tipX, rows[i].tipY));
        EXPECT_EQ(100, hairTable[i].rootX);
        EXPECT_EQ(100, hairTable[i].rootY);
        EXPECT_EQ(rows[i].length, hairTable[i].length);
        EXPECT_EQ(rows[i].angle, hairTable[i].angle);
        EXPECT_NE(std::string::npos,
                  all.find(std::string(esc) + "[25;74H" + sjis("毛:") + fmt("%03zu", i + 1)));
    }
    // The guide line in the hair colour, with the pointer hidden.
    std::vector<std::string> lines = trace();
    // The row with tip (129, 71) is looked up by its complete trace line, which also fixes the
    // colour: 0, the default, as no colour was chosen in this run.
    auto guide = std::find(lines.begin(), lines.end(),
                           "LIO GLINE 100,100 129,71 colour 0 kind 0,0 style 0000 fill 0 tile " +
                               fmt("%04X:%04X", pc98::dataSegment(), lioPatternBlock()));
    ASSERT_NE(lines.end(), guide);
    // The calls directly before and after the line are compared, so the pointer must be hidden for
    // this drawing and shown again right after it.
    EXPECT_EQ("mouse 0 reset -> AX=FFFF", *(guide - 1));
    EXPECT_EQ("mouse 1 show", *(guide + 1));
}

// hairShape depends only on its four coordinates, so this test needs neither a machine nor a run
// of the program. The one added to each distance cancels the offset here: dx = 99 - 100 + 1 = 0
// and dy = 100 - 101 + 1 = 0.
TEST(HairShape, ATipOneLeftAndOneBelowHasLengthAndAngleZero) {
    const HairShape shape = hairShape(100, 100, 99, 101);
    EXPECT_EQ(0, shape.length);
    EXPECT_EQ(0, shape.angle);
    // The corners of the screen stay in 0 to 359.
    for (const auto& [x, y] : {std::pair{0, 0}, {639, 0}, {0, 399}, {639, 399}}) {
        // From (320, 200) the four corners lie in the four quadrants, so each range of angles is
        // tried once with a long hair.
        const HairShape corner = hairShape(320, 200, x, y);
        EXPECT_TRUE(corner.angle >= 0 && corner.angle < 360) << x << "," << y;
    }
}

TEST_F(ProgramEditor, The501stHairChangesNothingAndTheRightButtonDropsSilently) {
    Steps steps;
    // With i below 499, i % 600 is i and i / 600 is 0, so the roots run along row 10 from x = 10
    // to x = 508.
    for (int i = 0; i < 499; ++i) steps.plant(10 + i % 600, 10 + i / 600, 20, 20);
    steps.then([] { EXPECT_EQ(499, hairCount); });
    steps.plant(300, 300, 310, 290);
    std::vector<HairRecord> planted;
    Planes page;
    std::string shown;
    size_t lines = 0;
    steps.then([&] {
        EXPECT_EQ(500, hairCount);
        EXPECT_NE(std::string::npos, console().rfind(sjis("毛:") + "500"));
        // Only the first hairLimit records are kept for comparison; the spare one behind them is
        // allowed to change.
        planted.assign(hairTable, hairTable + hairLimit);
        page = displayPage();
        shown = console();
        lines = traceLines();
    });
    // The 501st: its root goes into the spare record; the left press at its tip is taken and
    // released, and nothing else happens.
    steps.plant(7, 8, 50, 60);
    // With the table full the right button drops a hair as always.
    steps.pressAt(9, 9).release().pressAt(30, 30, MouseButton::Right).release(MouseButton::Right);
    // Everything saved at 500 hairs is compared again after one refused and one dropped hair.
    steps.then([&] {
        EXPECT_EQ(500, hairCount);
        EXPECT_TRUE(std::equal(planted.begin(), planted.end(), hairTable,
                               [](const HairRecord& a, const HairRecord& b) {
                                   // Comparing bytes covers the whole record, whatever fields it
                                   // has.
                                   return std::memcmp(&a, &b, sizeof a) == 0;
                               }));
        EXPECT_TRUE(page == displayPage()) << "the rubber bands left nothing, no guide line";
        EXPECT_EQ(hex(shown), hex(console())) << "no counter, no message, no bell";
        std::vector<std::string> after = trace();
        // A planted hair shows up as a GLINE call followed by the pointer being shown again.
        // Neither may appear from the saved position on; the rubber bands are CRT LINE calls and
        // do not match.
        EXPECT_EQ(after.end(), std::find_if(after.begin() + static_cast<long>(lines), after.end(),
                                            [](const std::string& l) {
                                                return startsWith(l, "LIO") || l == "mouse 1 show";
                                            }));
        // The refused hair put 7 here first and the dropped one then wrote 9 over it, so the spare
        // record is reused and the writing goes no further.
        EXPECT_EQ(9, hairTable[hairLimit].rootX) << "the spare record holds the last root";
        EXPECT_EQ(0, host.bells);
    });
    runEditorWith(steps);
}

TEST_F(ProgramEditor, TheRightButtonDropsAndBothButtonsPlant) {
    Steps steps;
    // The right button is deliberately left down here; its release comes only after the HELP
    // check.
    steps.pressAt(50, 50).release().pressAt(60, 40, MouseButton::Right);
    // Planting does not wait for the right button's release: the editor reads a key with the
    // right button still down.
    steps.keys({Key::Help}).then([this] {
        EXPECT_EQ(0, hairCount);
        // The root is written to the record at index hairCount before it is known whether the hair
        // will be kept. Dropping it leaves the count at 0, and the next root overwrites it: 50
        // becomes 70 further down.
        EXPECT_EQ(50, hairTable[0].rootX) << "the dropped root stays in the working record";
        EXPECT_EQ(1, host.bells);
    });
    steps.release(MouseButton::Right);
    // Both buttons at the tip: the left one decides, the hair is planted.
    steps.pressAt(70, 70).release().then([] {
        // Both buttons go down in one step so that the editor finds them pressed together; in two
        // steps the left one alone would already have planted the hair.
        pc98::mouseMoveTo(80, 60);
        pc98::mouseButton(MouseButton::Left, true);
        pc98::mouseButton(MouseButton::Right, true);
    });
    steps.release().release(MouseButton::Right);
    runEditorWith(steps);
    ASSERT_EQ(1, hairCount);
    EXPECT_EQ(70, hairTable[0].rootX);
    EXPECT_EQ(70, hairTable[0].rootY);
    EXPECT_EQ(hairShape(70, 70, 80, 60).length, hairTable[0].length);
    std::vector<std::string> all = trace();
    EXPECT_EQ(1, std::count_if(all.begin(), all.end(),
                               [](const std::string& l) {
                                   // Kind 0,0 picks out the guide lines, since the rubber bands do
                                   // not go through GLINE.
                                   return startsWith(l, "LIO GLINE") &&
                                          l.find("kind 0,0") != std::string::npos;
                               }))
        << "one guide line: the dropped hair drew none";
}

TEST_F(ProgramEditor, NoRubberBandWhileTheFirstPressIsHeld) {
    Steps steps;
    steps.pressAt(100, 100).move(120, 130).move(140, 150);
    size_t held = 0;
    // Marks the trace after the pointer has moved twice with the button still held; rubber bands
    // may appear only from here on.
    steps.then([&] { held = traceLines(); });
    steps.release().move(160, 170).pressAt(160, 170).release();
    runEditorWith(steps);
    std::vector<std::string> lines = trace();
    // If no band were drawn at all, this search would return the end and the comparison below
    // would still pass. The later search for the band to (160, 170) rules that out.
    const auto firstBand = std::find_if(
        lines.begin(), lines.end(), [](const std::string& l) { return startsWith(l, "CRT LINE"); });
    EXPECT_GE(firstBand - lines.begin(), static_cast<long>(held))
        << "the first rubber band comes after the release";
    // After the release the band follows the pointer: two calls per poll, the same line.
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(),
                                     "CRT LINE 100,100 160,170 pattern FFFF mode A000 line [x2]"));
    EXPECT_EQ(1, hairCount);
}

TEST_F(ProgramEditor, KeysTypedWhilePlantingAreReadAfterIt) {
    Steps steps;
    // HELP is typed between the two clicks and has to wait in the keyboard buffer until the tip is
    // set.
    steps.pressAt(100, 100).release().keys({Key::Help}).move(130, 80).pressAt(130, 80).release();
    runEditorWith(steps);
    EXPECT_EQ(1, hairCount);
    const std::string all = console();
    const size_t counter = all.find(sjis("毛:") + "001");
    ASSERT_NE(std::string::npos, counter);
    // The counter text is six bytes long, a two-byte character, a colon and three digits, so the
    // bell must sit at offset 6 from its start.
    EXPECT_EQ(counter + 6, all.find('\a')) << "HELP's bell comes right after the counter";
    // One bell is HELP's, the other belongs to the ESC that ends the run.
    EXPECT_EQ(2, host.bells);
}

TEST_F(ProgramEditor, AKeyAndAPressAtTheSamePollRunTheKeyFirstThenPlantFromThatPoll) {
    Steps steps;
    steps.then([] {
        // Pointer, button and key arrive together. The key's dialog runs first, and the press seen
        // in that poll must not be lost meanwhile.
        pc98::mouseMoveTo(30, 40);
        pc98::mouseButton(MouseButton::Left, true);
        pc98::pressKey(Key::F2);
    });
    // The pointer moves to (90, 90) while the dialog is open and the button is still down. The
    // root must nevertheless be (30, 40), as read in the poll that also brought F2.
    steps.keys({Key::Up}).move(90, 90).keys({Key::Return});
    steps.release().pressAt(60, 20).release();
    runEditorWith(steps);
    EXPECT_EQ(2, growthSettings.density);
    ASSERT_EQ(1, hairCount);
    EXPECT_EQ(30, hairTable[0].rootX);
    EXPECT_EQ(40, hairTable[0].rootY);
    std::vector<std::string> lines = trace();
    // If no such read were in the trace, dialog would be the end iterator and the comparison below
    // would fail.
    auto dialog = std::find(lines.begin(), lines.end(), "dos getch -> 06");
    auto band = std::find_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return startsWith(l, "CRT LINE 30,40"); });
    EXPECT_LT(dialog, band);
}

TEST_F(ProgramEditor, NumberDialogsFindTheirColumnAndKeepZeroToNinetyNine) {
    // Full-width characters take two columns. The density label fills 8 and the prompt up to its
    // opening bracket 16 more, so the value starts at column 25; the curl label has one character
    // more, hence 27.
    const struct {
        Key key;
        const char* label;
        // A pointer to member lets one loop read a different setting for each dialog.
        int16_t GrowthSettings::*setting;
        int column;
        int start;
    } dialogs[] = {
        {Key::F2, "毛の密度", &GrowthSettings::density, 25, 1},
        {Key::F3, "ちぢれ具合", &GrowthSettings::curl, 27, 5},
        {Key::F4, "成長速度", &GrowthSettings::speed, 25, 5},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.label);
        // Each dialog gets a freshly switched-on machine, so the console and the trace do not
        // carry over from the dialog before.
        switchOn(config);
        Steps steps;
        // Together with the loop below this makes start + 1 Downs: for density 1 the first reaches
        // 0 and the second has to stay there.
        steps.then([this] { setMark(); }).keys({d.key, Key::Down});
        // Down past 0 stays at 0; ESC keeps the value.
        for (int i = 0; i < d.start; ++i) steps.keys({Key::Down});
        steps.keys({Key::Esc});
        steps.then([&] {
            // ESC closes the dialog without undoing anything: the value reached with Down stays in
            // force.
            EXPECT_EQ(0, growthSettings.*d.setting);
            const std::string bytes = sinceMark();
            const std::string prompt = std::string(esc) + "[2J" + esc + "[25;1H" + sjis(d.label) +
                                       sjis("を↑↓で入力：［  ］") + esc + "[6n";
            // The value is printed once on opening and again after every arrow key, even when it
            // did not change. For density the sequence is 1, 0, 0.
            std::string values;
            for (int v = d.start; v >= 0; --v) values += fmt("\x1b[25;%dH%2d", d.column, v);
            values += fmt("\x1b[25;%dH 0", d.column); // the DOWN at 0, then ESC
            EXPECT_EQ(hex(prompt + values + esc + "[2K" + menuBarBytes("000")), hex(bytes));
        });
        // Up to 99 and no further; RETURN keeps it.
        steps.keys({d.key});
        // From 0 the value reaches 99 after 99 presses; the last two check that it neither grows
        // further nor wraps.
        for (int i = 0; i < 101; ++i) steps.keys({Key::Up});
        steps.keys({Key::Return});
        runEditorWith(steps);
        EXPECT_EQ(99, growthSettings.*d.setting);
        EXPECT_NE(std::string::npos, console().find(fmt("\x1b[25;%dH99", d.column)));
    }
}

TEST_F(ProgramEditor, QueryCursorReadsTheConsolesAnswerAfterFlushingTypedKeys) {
    pc98::conPrintf("\x1b[>1h\x1b[25;19H"); // row 25 freed from the function-key line
    // The console answers a cursor query through the keyboard, so keys typed earlier would be read
    // as the start of the answer. These two bytes must be thrown away before the query is sent.
    const uint8_t typedAhead[] = {'x', 'y'};
    pc98::typeBytes(typedAhead, 2);
    int16_t column = 0, row = 0;
    queryCursor(column, row);
    EXPECT_EQ(19, column);
    EXPECT_EQ(25, row);
    // An empty buffer shows both that the typed bytes are gone and that the answer was read to its
    // end, leaving nothing to be taken for keys later.
    EXPECT_TRUE(pc98::keyboard::empty());
    std::vector<std::string> lines = trace();
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "dos flush then 00"));
}

TEST_F(ProgramEditor, ColourChooserWrapsBothWaysWithItsBracketOverTheSwatch) {
    Steps steps;
    steps.then([this] { setMark(); }).keys({Key::F5});
    steps.then([] {
        // Swatch i starts at x = 80 + 32 * i and is 16 pixels wide, so its middle is at 88 + 32 *
        // i; row 391 lies halfway between 384 and 399.
        const Planes page = displayPage();
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(i, colourAt(page, 88 + 32 * i, 391)) << "the middle of swatch " << i;
    });
    steps.keys({Key::Left}).then([] { EXPECT_EQ(15, growthSettings.hairColor); });
    // The first Right wraps from 15 back to 0, the second goes on to 1.
    steps.keys({Key::Right, Key::Right, Key::Return});
    steps.then([this] {
        EXPECT_EQ(1, growthSettings.hairColor);
        // The bracket for colour c starts at column 9 + 4 * c: 9 for 0, 13 for 1, 69 for 15. Its
        // two inner columns lie over the swatch, for colour 0 columns 11 and 12, which are pixels
        // 80 to 95.
        auto bracket = [](int column) { return fmt("\x1b[25;%dH", column) + sjis("［  ］"); };
        // Six spaces cover the six columns of the bracket, so the old one is wiped before the next
        // is drawn.
        auto blankOut = [](int column) { return fmt("\x1b[25;%dH      ", column); };
        const std::string expected = std::string(esc) + "[2J" + esc + "[25;1H" + sjis("毛の色：") +
                                     esc + "[5;37m" + bracket(9) + blankOut(9) + bracket(69) +
                                     blankOut(69) + bracket(9) + blankOut(9) + bracket(13) +
                                     blankOut(13) + esc + "[37m" + esc + "[2J" + esc + "[25;1H" +
                                     menuBarBytes("000");
        EXPECT_EQ(hex(expected), hex(sinceMark()));
    });
    // The chooser is opened a second time and left at once, which must keep colour 1. This is also
    // why the swatches are drawn twice.
    steps.keys({Key::F5, Key::Esc}).then([] { EXPECT_EQ(1, growthSettings.hairColor); });
    runEditorWith(steps);
    std::vector<std::string> swatches = trace([](const std::string& l) {
        return startsWith(l, "LIO GLINE") && l.find("kind 2,1") != std::string::npos;
    });
    // Fatal, because the checks below index into the list.
    ASSERT_EQ(32u, swatches.size()) << "sixteen swatches each time";
    const std::string tile = fmt(" tile %04X:%04X", pc98::dataSegment(), lioPatternBlock());
    EXPECT_EQ("LIO GLINE 80,384 96,399 colour F kind 2,1 style 0000 fill 0" + tile, swatches[0]);
    EXPECT_EQ("LIO GLINE 560,384 576,399 colour F kind 2,1 style 000F fill F" + tile, swatches[15]);
}

TEST_F(ProgramEditor, PaletteEditorWrapsAndWritesTheRegisterAfterEveryKey) {
    // Each key, with the entry and its levels written afterwards.
    const struct {
        Key key;
        int entry, red, green, blue;
    } keys[] = {
        {Key::Left, 0, 0, 0, 0},     // field 0 wraps to field 3, blue
        {Key::Up, 0, 0, 0, 1},       // blue 0 to 1
        {Key::Down, 0, 0, 0, 0},     //
        {Key::Down, 0, 0, 0, 15},    // 0 wraps to 15
        {Key::Up, 0, 0, 0, 0},       // 15 wraps to 0
        {Key::Right, 0, 0, 0, 0},    // field 3 wraps to field 0
        {Key::Down, 15, 15, 15, 15}, // entry 0 wraps to 15, its levels unchanged
        {Key::Up, 0, 0, 0, 0},       // entry 15 wraps to 0
        {Key::Up, 1, 0, 0, 12},      //
        {Key::Right, 1, 0, 0, 12},   // field 1, red
        {Key::Up, 1, 1, 0, 12},      // red 0 to 1, in the working palette at once
        {Key::Help, 1, 1, 0, 12},    // no change, the register written all the same
        {Key::Return, 1, 1, 0, 12},  //
    };
    Steps steps;
    size_t from = 0;
    // The position is taken after the editor has opened, so register writes made on opening are
    // not counted as the answer to a key.
    steps.keys({Key::F9}).then([&] { from = traceLines(); });
    for (const auto& k : keys) steps.keys({k.key});
    runEditorWith(steps);

    std::vector<std::string> lines = trace();
    std::vector<std::string> writes;
    // Each write is four consecutive port lines, beginning with the entry number on A8. They are
    // joined into one string so that a failed comparison shows whole writes.
    for (size_t i = from; i < lines.size(); ++i) {
        if (startsWith(lines[i], "out A8")) {
            ASSERT_GE(i, 1u);
            EXPECT_EQ("vsync", lines[i - 1]) << "the register is written as a retrace begins";
            writes.push_back(lines[i] + " " + lines[i + 1] + " " + lines[i + 2] + " " +
                             lines[i + 3]);
        }
    }
    std::vector<std::string> expected;
    // One write is expected per key, Return included. AA takes green and AC red, so the two are
    // swapped against the column order of the table above.
    for (const auto& k : keys)
        expected.push_back(fmt("out A8 %02X out AA %02X out AC %02X out AE %02X", k.entry, k.green,
                               k.red, k.blue));
    EXPECT_EQ(expected, writes);
    // Entry 1 keeps its new red after Return, while entry 0 has gone from blue 15 back to 0 and
    // entry 15 was only visited.
    EXPECT_EQ(1, workingPalette.entry[1].red);
    EXPECT_EQ(0, workingPalette.entry[0].blue);
    EXPECT_EQ(15, workingPalette.entry[15].red);

    // The brackets of field 3 (blue) and field 1 (red), the labels in their colours.
    const std::string all = console();
    // Brackets sit two columns before and after a two-digit value: 42 and 46 around the blue level
    // at column 44. The 15 at column 10 is the entry after wrapping down, the one at column 44
    // blue after wrapping from 0. Each piece may occur anywhere in the output.
    for (const std::string& part :
         {std::string(esc) + "[25;42H" + sjis("［") + esc + "[25;46H" + sjis("］"),
          std::string(esc) + "[25;22H" + sjis("［") + esc + "[25;26H" + sjis("］"),
          std::string(esc) + "[25;19H" + esc + "[31m" + sjis("赤:") + esc + "[25;29H" + esc +
              "[32m" + sjis("緑:") + esc + "[25;39H" + esc + "[34m" + sjis("青:") + esc + "[37m",
          fmt("\x1b[25;10H%2d", 15), fmt("\x1b[25;44H%2d", 15)})
        EXPECT_NE(std::string::npos, all.find(part)) << hex(part);
}

TEST_F(ProgramEditor, APaletteChangeShowsInTheFrameAfterTheKey) {
    // The frames as presented: the retrace and entry 0's red level the display shows.
    std::vector<std::pair<uint64_t, int>> frames;
    // The palette is read back at every frame, so the test sees what is displayed, not merely what
    // was written to the ports.
    host.onFrame = [&] {
        uint8_t levels[16][3];
        pc98::readPalette(levels);
        frames.emplace_back(pc98::retraceCount(), levels[0][0]);
    };
    uint64_t pressed = 0;
    Steps steps;
    // Right moves from the entry number to red. The retrace count is taken in the same step as the
    // key press, so the delay is measured from the moment of the press.
    steps.keys({Key::F9, Key::Right}).then([&] {
        pressed = pc98::retraceCount();
        pc98::pressKey(Key::Up); // red of entry 0: 0 to 1
    });
    steps.keys({Key::Esc});
    runEditorWith(steps);
    // Entry 0 starts with red 0, so the first frame with red 1 is the first to show the change.
    auto shown = std::find_if(frames.begin(), frames.end(),
                              [](const std::pair<uint64_t, int>& f) { return f.second == 1; });
    ASSERT_NE(frames.end(), shown) << "the new level never reached the display";
    // With the key pressed at retrace n, the new level may appear at n or n + 1 but no later.
    EXPECT_LE(shown->first, pressed + 1) << "shown in the frame of the retrace after the key";
}

// The default palette's P lines, red, green, blue.
std::string defaultPaletteLines() {
    // Rows are in entry order and the lines have each number padded to two places, so entry 1
    // becomes "P, 1, 0, 0,12" and a carriage return with line feed.
    static const int levels[16][3] = {
        {0, 0, 0},   {0, 0, 12},  {12, 0, 0},   {12, 0, 12},  {0, 12, 0}, {0, 12, 12},
        {12, 12, 0}, {7, 7, 7},   {12, 12, 12}, {0, 0, 15},   {15, 0, 0}, {15, 0, 15},
        {0, 15, 0},  {0, 15, 15}, {15, 15, 0},  {15, 15, 15},
    };
    std::string out;
    for (int i = 0; i < 16; ++i)
        out += fmt("P,%2d,%2d,%2d,%2d\r\n", i, levels[i][0], levels[i][1], levels[i][2]);
    return out;
}

// Adds a temporary directory that stands behind the machine's drives, so a file saved by the
// program can be read back from the host.
class ProgramNameDialogs : public ProgramEditor {
  protected:
    test::TempDir dir; // the current directory: every drive
    std::string file(const std::string& name) { return readFile(dir.path() + "/" + name); }
    // The frame of a name dialog as the console receives it, up to the field.
    static std::string dialogStart(const std::string& prompt) {
        // The cursor is switched on for typing and must be off again once the dialog closes. The
        // position query at the end is how the dialog learns where its field begins.
        return std::string(esc) + "[>5l" + esc + "[2J" + esc + "[25;1H" + sjis(prompt) + esc +
               "[6n";
    }
};

TEST_F(ProgramNameDialogs, LoadLeftWithEscAtOnceChangesNothing) {
    Steps steps;
    steps.then([this] { setMark(); }).keys({Key::F7, Key::Esc});
    steps.then([this] {
        const std::string bytes = sinceMark();
        // A result of 0 means that the output starts with the dialog's frame; its middle is left
        // open, and the tail is compared separately.
        EXPECT_EQ(0u, bytes.find(dialogStart("ベタファイル読込："))) << hex(bytes);
        const std::string tail = std::string(esc) + "[2K" + menuBarBytes("000") + esc + "[>5h";
        // Taking the smaller length keeps substr in range, so output that is too short shows up as
        // a mismatch and not as an exception.
        EXPECT_EQ(hex(tail), hex(bytes.substr(bytes.size() - std::min(bytes.size(), tail.size()))));
        EXPECT_FALSE(pc98::text::cursorVisible());
        EXPECT_EQ(0, host.bells);
    });
    runEditorWith(steps);
    EXPECT_STREQ("", pictureName);
}

TEST_F(ProgramNameDialogs, ANameWithoutPlaneFilesIsOfferedAgainAndKeptForTheFLine) {
    Steps steps;
    plantAWhiteHair(steps);
    // The prompt is nine full-width characters, 18 columns, so the typed name stands in columns 19
    // to 22.
    steps.keys({Key::F7}).type("NOPE").keys({Key::Return});
    steps.then([this] {
        // Offered again, silently: the field shows the name, the editor waits.
        EXPECT_EQ("NOPE", rowBytes(25, 19, 22));
        EXPECT_EQ(0, host.bells);
    });
    steps.keys({Key::Esc});
    steps.keys({Key::F8}).type("OUT.HAI").keys({Key::Return});
    runEditorWith(steps);
    // The name is kept although nothing was loaded and the dialog was left with ESC, and the
    // script saved afterwards carries it in its F line.
    EXPECT_STREQ("NOPE", pictureName);
    EXPECT_EQ(1, hairCount) << "nothing loaded, the hairs stay";
    EXPECT_EQ("F,NOPE\r\n", file("OUT.HAI").substr(0, 8));
}

TEST_F(ProgramNameDialogs, LoadingThePictureByNameShowsItAndForgetsTheHairs) {
    pc98::Config withSamples = config;
    // The sample pictures become drive S, so they are loaded by a name with a drive letter, and
    // that full name is what pictureName must hold.
    withSamples.drives.push_back({'S', std::string(VILO_SOURCE_DIR) + "/assets/samples"});
    switchOn(withSamples);
    Steps steps;
    plantAWhiteHair(steps);
    steps.keys({Key::F7}).type("S:HEAD").keys({Key::Return});
    steps.then([this] {
        EXPECT_EQ(0, hairCount);
        // Searching from the end is enough here, since only the presence of a counter reading 000
        // is checked; hairCount above proves the reset itself.
        EXPECT_NE(std::string::npos, console().rfind(sjis("毛:") + "000"));
        EXPECT_FALSE(blank(displayPage()));
        EXPECT_FALSE(pc98::text::cursorVisible());
    });
    runEditorWith(steps);
    EXPECT_STREQ("S:HEAD", pictureName);
}

TEST_F(ProgramNameDialogs, SavedFilesHoldTheSceneByteForByte) {
    // No picture name, no hairs: the file ends after the S line.
    {
        Steps steps;
        // Nothing is changed before saving, so the settings lines show the defaults: density 1,
        // curl 5, colour 0 and speed 5.
        steps.keys({Key::F8}).type("EMPTY.HAI").keys({Key::Return});
        runEditorWith(steps);
        EXPECT_EQ(hex("F,\r\n" + defaultPaletteLines() + "M, 1\r\nC, 5\r\nI, 0\r\nS, 5\r\n"),
                  hex(file("EMPTY.HAI")));
    }
    // The settings and levels at their ends; two hairs, negative numbers taking room.
    {
        switchOn(config);
        Steps steps;
        steps.keys({Key::F2, Key::Down, Key::Return}); // density 0
        steps.keys({Key::F3});
        // Curl starts at 5, and 94 presses bring it to exactly 99.
        for (int i = 0; i < 94; ++i) steps.keys({Key::Up});         // curl 99
        steps.keys({Key::Return, Key::F5, Key::Left, Key::Return}); // colour 15
        // Right selects red, and Down wraps it from 0 to 15.
        steps.keys({Key::F9, Key::Right, Key::Down, Key::Return});  // entry 0 red 15
        steps.plant(5, 7, 639, 399).plant(600, 300, 5, 310);
        steps.keys({Key::F8}).type("ENDS.HAI").keys({Key::Return});
        runEditorWith(steps);
        std::string expected = "F,\r\n" + defaultPaletteLines();
        // find returns the first match, the line of entry 0, and the replacement has the same
        // seven characters, so the rest of the text does not shift.
        expected.replace(expected.find("P, 0, 0"), 7, "P, 0,15");
        expected += "M, 0\r\nC,99\r\nI,15\r\nS, 5\r\n";
        // Length and angle come from hairShape, so this test fixes only the layout of a K line:
        // root, length and angle, each padded to three places.
        expected += fmt("K,  5,  7,%3d,%3d\r\n", hairShape(5, 7, 639, 399).length,
                        hairShape(5, 7, 639, 399).angle);
        expected += fmt("K,600,300,%3d,%3d\r\n", hairShape(600, 300, 5, 310).length,
                        hairShape(600, 300, 5, 310).angle);
        EXPECT_EQ(expected, file("ENDS.HAI"));
    }
}

TEST_F(ProgramNameDialogs, FiveHundredHairsGiveFiveHundredAndTwentyOneLines) {
    Steps steps;
    // i / 640 is 0 throughout, so the roots are (0, 1) to (499, 1).
    for (int i = 0; i < 500; ++i) steps.plant(i % 640, i / 640 + 1, 320, 200);
    steps.keys({Key::F8}).type("FULL.HAI").keys({Key::Return});
    runEditorWith(steps);
    const std::string saved = file("FULL.HAI");
    // One F line, 16 P lines, the four settings lines and 500 K lines make 521.
    EXPECT_EQ(521, std::count(saved.begin(), saved.end(), '\n'));
    // The last K line must be the last hair planted, at (499, 1), and nothing may follow it.
    EXPECT_EQ(fmt("K,499,  1,%3d,%3d\r\n", hairShape(499, 1, 320, 200).length,
                  hairShape(499, 1, 320, 200).angle),
              saved.substr(saved.rfind("K,")));
}

TEST_F(ProgramNameDialogs, SavingTwiceOffersTheNameAgainAndWritesTheSameFile) {
    Steps steps;
    plantAWhiteHair(steps);
    steps.keys({Key::F8}).type("TWICE.HAI").keys({Key::Return});
    std::string first;
    // The file is read while the program is still running, so the save must have written it
    // completely before the editor takes its next input.
    steps.then([&] { first = file("TWICE.HAI"); });
    steps.keys({Key::F8});
    steps.then([] { EXPECT_EQ("TWICE.HAI", rowBytes(25, 11, 19)) << "the name offered"; });
    steps.keys({Key::Return});
    runEditorWith(steps);
    // Without this check two empty reads would compare equal below.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, file("TWICE.HAI"));
    EXPECT_STREQ("TWICE.HAI", scriptName);
    EXPECT_EQ(1, hairCount) << "saving changes nothing in the scene";
}

TEST_F(ProgramNameDialogs, ANameThatCannotBeCreatedIsOfferedAgainUntilCorrected) {
    Steps steps;
    steps.keys({Key::F8}).type("NODIR\\X.HAI").keys({Key::Return});
    steps.then([this] {
        // The eleven characters typed fill columns 11 to 21, so the refused name is offered again
        // unchanged.
        EXPECT_EQ("NODIR\\X.HAI", rowBytes(25, 11, 21));
        EXPECT_EQ(0, host.bells);
    });
    // HOME goes to the start of the field, and six DELs remove the directory and its backslash,
    // leaving X.HAI.
    steps.keys({Key::HomeClr});
    for (int i = 0; i < 6; ++i) steps.keys({Key::Del});
    steps.keys({Key::Return});
    runEditorWith(steps);
    EXPECT_STREQ("X.HAI", scriptName);
    EXPECT_EQ("F,\r\n", file("X.HAI").substr(0, 4));
    // The failed attempt must not have created the directory.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/NODIR"));
}

TEST_F(ProgramNameDialogs, JapaneseNamesLoadAndSaveUnderTheirHostNames) {
    // The sample picture under a Japanese name on the host, typed as Shift-JIS, as an input
    // method delivers it.
    const std::string samples = std::string(VILO_SOURCE_DIR) + "/assets/samples/HEAD";
    // The five files of the sample are copied under one new base name, since loading by name looks
    // for its parts beside each other.
    for (const char* part : {".B1", ".R1", ".G1", ".E1", ".ALG"})
        std::filesystem::copy_file(samples + part, dir.path() + "/頭" + part);
    Steps steps;
    steps.keys({Key::F7}).type(sjis("頭")).keys({Key::Return});
    steps.then([] { EXPECT_FALSE(blank(displayPage())) << "the picture is loaded"; });
    steps.keys({Key::F8}).type(sjis("保存.HAI")).keys({Key::Return});
    runEditorWith(steps);
    // The line is six bytes long: F and comma, two bytes for the one character, carriage return
    // and line feed. The host's file name is UTF-8, while the text inside stays in Shift-JIS.
    EXPECT_EQ(hex("F," + sjis("頭") + "\r\n"), hex(file("保存.HAI").substr(0, 6)))
        << "the F line names the picture in Shift-JIS";
}

} // namespace
