// Tests of the keyboard (pc98/keyboard): the DOS keyboard buffer, the key table and its layout,
// key presses through the table, the break key, and console input through INT 21h and INT DCh.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fake_host.h"
#include "pc98/dos_crt.h"
#include "pc98/keyboard.h"
#include "pc98/pc98.h"

namespace {

using namespace pc98;

// Drives the keyboard from its input side (key presses, typed bytes, interrupts) and checks the
// bytes that come out of the buffer, either taken directly or through the console calls. The
// fixture powers the machine on before each test, so a test starts from the default key table and
// an empty buffer. Byte sequences are compared as hex text such as "1B 53", which keeps failures
// readable and lets an empty string mean that nothing was delivered.
std::string hex(const uint8_t* bytes, int count) {
    std::string out;
    // Holds exactly two hex digits, the blank and the terminating NUL.
    char buf[4];
    for (int i = 0; i < count; ++i) {
        std::snprintf(buf, sizeof buf, "%02X ", bytes[i]);
        out += buf;
    }
    // Drops the blank after the last byte; pop_back on an empty string is undefined, hence the
    // check for a count of 0.
    if (!out.empty()) out.pop_back();
    return out;
}

std::string hex(const std::vector<uint8_t>& bytes) {
    return hex(bytes.data(), static_cast<int>(bytes.size()));
}

// Everything in the keyboard buffer, taken out.
std::string drain() {
    std::vector<uint8_t> bytes;
    // The result stays an int until it has been tested, so that a byte FF (255) is not mistaken
    // for the -1 of an empty buffer.
    for (int b; (b = keyboard::pop()) >= 0;) bytes.push_back(static_cast<uint8_t>(b));
    return hex(bytes);
}

// Expects an empty buffer beforehand, since bytes already waiting would come out in front of the
// key's own. It leaves the buffer empty, so calls can follow one another.
std::string pressed(Key key) {
    keyboard::press(key);
    return drain();
}

class Keyboard : public ::testing::Test {
  protected:
    void SetUp() override { test::powerOn(host); }
    test::FakeHost host;
};

TEST_F(Keyboard, BufferKeepsOrderAndPeekDoesNotConsume) {
    const uint8_t bytes[] = {1, 2, 3};
    EXPECT_TRUE(keyboard::empty());
    // An empty buffer answers -1, which lies outside the byte range 0 to 255.
    EXPECT_EQ(-1, keyboard::peek());
    EXPECT_EQ(-1, keyboard::pop());
    keyboard::push(bytes, 3);
    EXPECT_EQ(3, keyboard::pending());
    EXPECT_EQ(1, keyboard::peek());
    EXPECT_EQ(1, keyboard::peek());
    EXPECT_EQ("01 02 03", drain());
    keyboard::push(bytes, 3);
    keyboard::flush();
    EXPECT_TRUE(keyboard::empty());
}

TEST_F(Keyboard, BufferWrapsAroundAndDropsWhatDoesNotFit) {
    std::vector<uint8_t> fill(250);
    for (int i = 0; i < 250; ++i) fill[i] = static_cast<uint8_t>(i);
    keyboard::push(fill.data(), 250);
    // Moves the read position to 200 without emptying the ring, so that the next push has to run
    // past the end of the storage.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(i, keyboard::pop());
    // 50 left; 206 more fill the ring across its end, the last 4 of this unit are dropped.
    std::vector<uint8_t> more(210);
    // The values pass FF and go on from 00 at i = 128; only their order matters here.
    for (int i = 0; i < 210; ++i) more[i] = static_cast<uint8_t>(0x80 + i);
    keyboard::push(more.data(), 210);
    EXPECT_EQ(keyboard::bufferSize, keyboard::pending());
    const uint8_t extra = 0xEE;
    // A push into a full buffer must change neither the count nor the bytes already there.
    keyboard::push(&extra, 1);
    EXPECT_EQ(keyboard::bufferSize, keyboard::pending());
    // What must come out is the 50 bytes left from the first push, then the 206 accepted from the
    // second: 256 in all.
    std::vector<uint8_t> want(fill.begin() + 200, fill.end());
    want.insert(want.end(), more.begin(), more.begin() + 206);
    EXPECT_EQ(hex(want), drain());
}

// Each entry of the table a distinct marker, so that every key shows which entry it read.
TEST_F(Keyboard, EveryProgrammableKeyReadsItsOwnEntry) {
    struct Case {
        Key key;
        int offset;
    };
    // The twenty function key entries take 16 bytes each, so F10 is at 9 * 16 = 144 and SHIFT+F1
    // at 160. From 320 on the entries take 6 bytes each.
    const Case cases[] = {
        {Key::F1, 0},
        {Key::F2, 16},
        {Key::F10, 144},
        {Key::ShiftF1, 160},
        {Key::ShiftF2, 176},
        {Key::ShiftF10, 304},
        {Key::RollUp, 320},
        {Key::RollDown, 326},
        {Key::Ins, 332},
        {Key::Del, 338},
        {Key::Up, 344},
        {Key::Left, 350},
        {Key::Right, 356},
        {Key::Down, 362},
        {Key::HomeClr, 368},
        {Key::Help, 374},
        {Key::ShiftHomeClr, 380},
    };
    uint8_t table[keyboard::keyTableSize] = {};
    for (const Case& c : cases) {
        // The offsets are even and differ, so halving keeps the markers distinct: 0 gives 40, 16
        // gives 48, and 380 gives FE, which still fits a byte. No marker is 0, which would end the
        // entry at once; the zeros left in the table end it after two bytes.
        table[c.offset] = static_cast<uint8_t>(0x40 + c.offset / 2);
        table[c.offset + 1] = 0x21;
    }
    keyboard::writeKeyTable(table);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key at " << c.offset);
        EXPECT_EQ(hex(table + c.offset, 2), pressed(c.key));
    }
}

TEST_F(Keyboard, AnEntryWithoutANulDeliversItsWholeField) {
    uint8_t table[keyboard::keyTableSize];
    // The bytes wrap to 0 at i = 255, which is outside the three fields checked below. Those hold
    // no NUL, so a key that read past its field would deliver the next entry's bytes too.
    for (int i = 0; i < keyboard::keyTableSize; ++i) table[i] = static_cast<uint8_t>(i + 1);
    keyboard::writeKeyTable(table);
    EXPECT_EQ(hex(table + 16, 16), pressed(Key::F2));
    EXPECT_EQ(hex(table + 380, 6), pressed(Key::ShiftHomeClr));
    EXPECT_EQ(hex(table + 326, 6), pressed(Key::RollDown));
}

TEST_F(Keyboard, DefaultTable) {
    struct Case {
        Key key;
        const char* bytes;
    };
    const Case cases[] = {
        {Key::F1, "1B 53"},     {Key::F2, "1B 54"},        {Key::F3, "1B 55"},
        {Key::F4, "1B 56"},     {Key::F5, "1B 57"},        {Key::F6, "1B 45"},
        {Key::F7, "1B 4A"},     {Key::F8, "1B 50"},        {Key::F9, "1B 51"},
        {Key::F10, "1B 5A"},    {Key::ShiftF1, "1B 61"},   {Key::ShiftF10, "1B 6A"},
        {Key::RollUp, "1B 52"}, {Key::RollDown, "1B 44"},  {Key::Ins, "1B 49"},
        {Key::Del, "7F"},       {Key::Up, "0B"},           {Key::Left, "08"},
        {Key::Right, "0C"},     {Key::Down, "0A"},         {Key::HomeClr, "1A"},
        {Key::Help, "1B 48"},   {Key::ShiftHomeClr, "1E"}, {Key::Esc, "1B"},
        {Key::Return, "0D"},    {Key::Bs, "08"},           {Key::Tab, "09"},
        {Key::Space, "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(c.key));
        EXPECT_EQ(c.bytes, pressed(c.key));
    }
    uint8_t table[keyboard::keyTableSize];
    keyboard::defaultKeyTable(table);
    // Compares the table in use with a fresh default one, after all the presses above, so it also
    // shows that pressing keys leaves the table alone.
    EXPECT_EQ(hex(table, keyboard::keyTableSize),
              hex(keyboard::keyTable(), keyboard::keyTableSize));
}

TEST_F(Keyboard, DefaultSequencesAreAllDifferent) {
    std::vector<std::string> seen;
    // Relies on the programmable keys being the first enumerators, up to SHIFT+HOME/CLR. The keys
    // after them are left out because they may repeat a sequence: BS and LEFT both give 08.
    for (int k = 0; k <= static_cast<int>(Key::ShiftHomeClr); ++k) {
        std::string bytes = pressed(static_cast<Key>(k));
        EXPECT_FALSE(bytes.empty()) << "key " << k;
        for (const std::string& s : seen) EXPECT_NE(s, bytes) << "key " << k;
        seen.push_back(bytes);
    }
}

TEST_F(Keyboard, ProgramTableThroughIntDC) {
    uint16_t ds = dataSegment();
    uint16_t mine = reserveStatic(keyboard::keyTableSize);
    uint16_t back = reserveStatic(keyboard::keyTableSize);
    ASSERT_NE(0, mine);
    ASSERT_NE(0, back);
    // The filler runs from 30 to 6F and is never 0, so the only NULs are those set on purpose
    // below.
    for (int i = 0; i < keyboard::keyTableSize; ++i)
        pokeByte(ds, static_cast<uint16_t>(mine + i), static_cast<uint8_t>(0x30 + i % 64));
    pokeByte(ds, mine, 2); // F1: the single byte 2
    pokeByte(ds, static_cast<uint16_t>(mine + 1), 0);
    pokeByte(ds, static_cast<uint16_t>(mine + 160), 0); // SHIFT+F1: nothing
    Regs w;
    // Function 0Dh in CL installs the table at DS:DX; 0Ch further down copies the current one out
    // to DS:DX.
    w.cx = 0x0D;
    w.ds = ds;
    w.dx = mine;
    callInterrupt(0xDC, w);

    pressKey(Key::F1);
    EXPECT_EQ("02", drain());
    pressKey(Key::ShiftF1);
    EXPECT_EQ("", drain());

    Regs r;
    r.cx = 0x0C;
    r.ds = ds;
    r.dx = back;
    callInterrupt(0xDC, r);
    // The whole tables are compared, so bytes behind a NUL, such as the rest of the F1 field, must
    // survive the round trip as well.
    std::vector<uint8_t> wrote, read;
    for (int i = 0; i < keyboard::keyTableSize; ++i) {
        wrote.push_back(peekByte(ds, static_cast<uint16_t>(mine + i)));
        read.push_back(peekByte(ds, static_cast<uint16_t>(back + i)));
    }
    EXPECT_EQ(hex(wrote), hex(read));
}

TEST_F(Keyboard, ControlLetters) {
    struct Case {
        char letter;
        const char* bytes;
    };
    // A letter gives its place in the alphabet in either case: M is the 13th, so 0D. '@' and '['
    // are the characters just outside A to Z and must deliver nothing. C is absent because CTRL+C
    // is the break key.
    const Case cases[] = {
        {'A', "01"}, {'a', "01"}, {'B', "02"}, {'M', "0D"}, {'m', "0D"},
        {'Z', "1A"}, {'z', "1A"}, {'@', ""},   {'[', ""},   {'1', ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "CTRL+" << c.letter);
        pressCtrl(c.letter);
        EXPECT_EQ(c.bytes, drain());
    }
}

TEST_F(Keyboard, BreakWithoutAHandlerEndsTheProcess) {
    struct Case {
        const char* name;
        void (*press)();
    };
    const Case cases[] = {
        {"STOP", [] { pressKey(Key::Stop); }},
        {"CTRL+C", [] { pressCtrl('C'); }},
        {"CTRL+c", [] { pressCtrl('c'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ended the process, so each one needs a machine switched on anew.
        test::powerOn(host);
        c.press();
        EXPECT_TRUE(keyboard::empty()) << "the break key delivers no byte";
        try {
            // The break is acted on by this console call and not by the key press, which is why
            // only the call stands inside the try.
            conKbhit();
            ADD_FAILURE() << "the process went on after the break";
        } catch (const test::Terminated& t) {
            EXPECT_EQ(130, t.status);
        }
    }
}

int breaksHandled = 0;
void countBreak(Regs&) {
    ++breaksHandled;
}

TEST_F(Keyboard, BreakWithAHandlerRunsItAndGoesOn) {
    FarAddress handler = interruptRoutine(countBreak);
    Regs r;
    // AH = 25h sets an interrupt vector through DOS, here 23h, the break handler, to the address
    // in DS:DX.
    r.ax = pair(0x25, 0x23);
    r.ds = handler.segment;
    r.dx = handler.offset;
    callInterrupt(0x21, r);
    breaksHandled = 0;

    pressKey(Key::Stop);
    EXPECT_EQ(0, conKbhit());
    EXPECT_EQ(1, breaksHandled);
    pressCtrl('C');
    const uint8_t typed = 'k';
    typeBytes(&typed, 1);
    // The break is handled first and the typed k is still reported, so a break does not discard
    // input that follows it.
    EXPECT_NE(0, conKbhit());
    EXPECT_EQ(2, breaksHandled);
    EXPECT_EQ('k', conGetch());
}

TEST_F(Keyboard, ConsoleInputStatusAndFlushThroughDos) {
    const uint8_t typed[] = {'x', 0x82, 0xA0};
    typeBytes(typed, 3);
    EXPECT_NE(0, conKbhit());
    EXPECT_NE(0, conKbhit());
    EXPECT_EQ(3, keyboard::pending()) << "the status does not consume";
    EXPECT_EQ('x', conGetch());
    EXPECT_EQ(0x82, conGetch());
    EXPECT_EQ(1, keyboard::pending());
    Regs r;
    // AH = 0Ch empties the buffer; AL = 00h asks for no input function afterwards, so the call
    // does not wait.
    r.ax = pair(0x0C, 0x00);
    callInterrupt(0x21, r);
    EXPECT_TRUE(keyboard::empty());
    EXPECT_EQ(0, conKbhit());
}

TEST_F(Keyboard, GetchWaitsForInputTheHostFeeds) {
    int feeds = 0;
    host.feed = [&feeds] {
        // The first two calls deliver nothing, so conGetch has to keep asking the host; the third
        // presses F3.
        if (++feeds < 3) return false;
        pressKey(Key::F3);
        return true;
    };
    EXPECT_EQ(0x1B, conGetch());
    // F3 puts two bytes in the buffer, 1B and 55 ('U'). The second is already waiting, so the host
    // is not asked again and feeds stays at 3.
    EXPECT_EQ('U', conGetch());
    EXPECT_EQ(3, feeds);
}

} // namespace
