// Tests of the program's side of the hardware: the palette registers, the LIO work area, vectors
// and parameter blocks, the CRT BIOS line block, the display switch and access page, and the
// wait for the vertical retrace.
#include "program_test.h"

#include "pc98/pace.h"
#include "pc98/pc98.h"
#include "pc98/timing.h"
#include "pc98/video.h"
#include "picture/palette.h"
#include "platform/crt_line.h"
#include "platform/display.h"
#include "platform/lio.h"

namespace {

using namespace programtest;

bool isPort(const std::string& line) {
    return line.rfind("out ", 0) == 0;
}

pc98::FarAddress vector(int v) {
    return {pc98::peekWord(0, static_cast<uint16_t>(v * 4 + 2)),
            pc98::peekWord(0, static_cast<uint16_t>(v * 4))};
}

std::string address(pc98::FarAddress a) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X:%04X", a.segment, a.offset);
    return buf;
}

class ProgramPlatform : public ProgramTest {};

TEST_F(ProgramPlatform, PaletteRegisterTakesTheIndexModSixteenThenGreenRedBlue) {
    const struct {
        int index;
        const char* entryPort;
        int entry; // the hardware entry written, -1: none checked
    } cases[] = {{17, "out A8 01", 1},
                 {16, "out A8 00", 0},
                 {15, "out A8 0F", 15},
                 {33, "out A8 01", 1},
                 {-1, "out A8 FF", -1}};
    for (const auto& c : cases) {
        switchOn(config);
        setPaletteRegister(c.index, 1, 2, 3);
        EXPECT_EQ((std::vector<std::string>{c.entryPort, "out AA 02", "out AC 01", "out AE 03"}),
                  trace(isPort))
            << "index " << c.index;
        if (c.entry < 0) continue;
        const pc98::video::PaletteLevels& e = pc98::video::paletteEntry(c.entry);
        EXPECT_EQ(1, e.red) << "index " << c.index;
        EXPECT_EQ(2, e.green) << "index " << c.index;
        EXPECT_EQ(3, e.blue) << "index " << c.index;
    }
}

TEST_F(ProgramPlatform, PaletteRegisterWritesTheLowEightBitsAndLeavesTheWorkingPaletteAlone) {
    workingPalette = defaultPalette;
    setPaletteRegister(1, 0x1F5, 0x10A, -1);
    EXPECT_EQ((std::vector<std::string>{"out A8 01", "out AA 0A", "out AC F5", "out AE FF"}),
              trace(isPort));
    EXPECT_EQ(12, workingPalette.entry[1].blue);
}

TEST_F(ProgramPlatform, ApplyPaletteWritesAllSixteenEntriesInOrder) {
    Palette p;
    for (int i = 0; i < 16; ++i)
        p.entry[i] = {static_cast<int8_t>(i), static_cast<int8_t>(15 - i),
                      static_cast<int8_t>((i * 7) % 16)};
    applyPalette(p);
    std::vector<std::string> expected;
    for (int i = 0; i < 16; ++i) {
        expected.push_back(fmt("out A8 %02X", i));
        expected.push_back(fmt("out AA %02X", 15 - i));
        expected.push_back(fmt("out AC %02X", i));
        expected.push_back(fmt("out AE %02X", (i * 7) % 16));
    }
    EXPECT_EQ(expected, trace(isPort));
}

TEST_F(ProgramPlatform, DefaultPaletteReachesTheHardware) {
    applyPalette(defaultPalette);
    const int levels[16][3] = {
        {0, 0, 0},   {0, 0, 12},  {12, 0, 0},   {12, 0, 12},  {0, 12, 0}, {0, 12, 12},
        {12, 12, 0}, {7, 7, 7},   {12, 12, 12}, {0, 0, 15},   {15, 0, 0}, {15, 0, 15},
        {0, 15, 0},  {0, 15, 15}, {15, 15, 0},  {15, 15, 15},
    };
    for (int i = 0; i < 16; ++i) {
        const pc98::video::PaletteLevels& e = pc98::video::paletteEntry(i);
        EXPECT_EQ(levels[i][0], e.red) << "entry " << i;
        EXPECT_EQ(levels[i][1], e.green) << "entry " << i;
        EXPECT_EQ(levels[i][2], e.blue) << "entry " << i;
    }
}

TEST_F(ProgramPlatform, LioInstallPointsTheVectorsAtTheRomAndKeepsWhatTheyHeld) {
    // Vectors with values of their own, so that giving them back can be told from leaving them.
    for (int v : {0xA0, 0xA7, 0xAF, 0xC5, 0xCE}) {
        pc98::pokeWord(0, static_cast<uint16_t>(v * 4), static_cast<uint16_t>(0x100 + v));
        pc98::pokeWord(0, static_cast<uint16_t>(v * 4 + 2), 0x0777);
    }
    std::string before;
    for (int v = 0xA0; v <= 0xCE; ++v) before += address(vector(v)) + " ";

    ASSERT_EQ(1, lioInstall());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(address({0xF990, pc98::peekWord(0xF990, static_cast<uint16_t>(6 + 4 * i))}),
                  address(vector(0xA0 + i)))
            << "vector " << std::hex << 0xA0 + i;
    EXPECT_EQ(address({0xF990, pc98::peekWord(0xF990, 0x46)}), address(vector(0xCE)));
    const pc98::FarAddress handler = vector(0xC5);
    EXPECT_EQ(pc98::dataSegment(), handler.segment);
    EXPECT_EQ(0xCF, pc98::peekByte(handler.segment, handler.offset)) << "an interrupt return";
    EXPECT_EQ((std::vector<std::string>{"LIO GINIT"}),
              trace([](const std::string& l) { return l.rfind("LIO", 0) == 0; }));

    lioRestoreVectors();
    std::string after;
    for (int v = 0xA0; v <= 0xCE; ++v) after += address(vector(v)) + " ";
    EXPECT_EQ(before, after);
}

TEST_F(ProgramPlatform, LioInstallWithoutMemoryChangesNothing) {
    pc98::Config small = config;
    small.nearHeap = 4096;
    switchOn(small);
    std::string before;
    for (int v = 0xA0; v <= 0xCE; ++v) before += address(vector(v)) + " ";
    EXPECT_EQ(0, lioInstall());
    lioRestoreVectors();
    std::string after;
    for (int v = 0xA0; v <= 0xCE; ++v) after += address(vector(v)) + " ";
    EXPECT_EQ(before, after);
    EXPECT_TRUE(trace([](const std::string& l) { return l.rfind("LIO", 0) == 0; }).empty());
}

// What a LIO function saw of its call: the vector, DS and BX, and the first 18 bytes at DS:BX.
struct LioCall {
    int vector;
    uint16_t ds, bx;
    std::string block;
};
std::vector<LioCall> lioCalls;

template <int vector> void recordLio(pc98::Regs& r) {
    std::string block;
    for (int i = 0; i < 18; ++i)
        block += static_cast<char>(pc98::peekByte(r.ds, static_cast<uint16_t>(r.bx + i)));
    lioCalls.push_back({vector, r.ds, r.bx, block});
    pc98::setLow(r.ax, 0x5A);
}

template <int vector> void catchVector() {
    pc98::FarAddress a = pc98::interruptRoutine(recordLio<vector>);
    pc98::pokeWord(0, vector * 4, a.offset);
    pc98::pokeWord(0, vector * 4 + 2, a.segment);
}

class ProgramLioBlocks : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_EQ(1, lioInstall());
        catchVector<0xA1>();
        catchVector<0xA2>();
        catchVector<0xA3>();
        catchVector<0xA5>();
        catchVector<0xA7>();
        lioCalls.clear();
    }
    // The block bytes from..to of call i, in hex.
    static std::string bytes(size_t i, int from, int to) {
        return hex(lioCalls.at(i).block.substr(from, to - from + 1));
    }
};

TEST_F(ProgramLioBlocks, CallsGoWithTheWorkSegmentAndBxZero) {
    EXPECT_EQ(0x5A, lioCall(0xA5));
    ASSERT_EQ(1u, lioCalls.size());
    EXPECT_EQ(0xA5, lioCalls[0].vector);
    // The work segment lies one paragraph past the start of the block.
    EXPECT_NE(0, lioWorkArea.block);
    EXPECT_EQ(pc98::dataSegment() + lioWorkArea.block / 16 + 1, lioCalls[0].ds);
    // The near heap's first block lies at 8000h: data segment + 800h + 1.
    EXPECT_EQ(pc98::dataSegment() + 0x801, lioCalls[0].ds);
    EXPECT_EQ(0, lioCalls[0].bx);
}

TEST_F(ProgramLioBlocks, ScreenSetsItsFourBytesThenTheWholeScreenAsTheView) {
    lioScreen(3, 0, 0, 1);
    ASSERT_EQ(2u, lioCalls.size());
    EXPECT_EQ(0xA1, lioCalls[0].vector);
    EXPECT_EQ("03 00 00 01", bytes(0, 0, 3));
    EXPECT_EQ(0xA2, lioCalls[1].vector);
    EXPECT_EQ("00 00 00 00 7F 02 8F 01 FF FF", bytes(1, 0, 9));
}

TEST_F(ProgramLioBlocks, ViewWordsAreLittleEndianAndSigned) {
    lioView(-5, 10, 700, 300);
    ASSERT_EQ(1u, lioCalls.size());
    EXPECT_EQ("FB FF 0A 00 BC 02 2C 01 FF FF", bytes(0, 0, 9));
}

TEST_F(ProgramLioBlocks, ColourSetsBytesOneThreeFourAndLeavesTheBorder) {
    lioColor(7, 9, 2);
    ASSERT_EQ(1u, lioCalls.size());
    EXPECT_EQ(0xA3, lioCalls[0].vector);
    EXPECT_EQ("07 FF 09 02", bytes(0, 1, 4));
}

TEST_F(ProgramLioBlocks, LineBlockForEachKind) {
    const char* const kindBytes[7] = {"00 00", "01 00", "02 00", "00 01",
                                      "01 01", "02 01", "02 02"};
    for (int kind = 0; kind < 7; ++kind) {
        lioCalls.clear();
        lioLine(0, 384, 639, 399, 0, kind, 0, lioPatternBlock());
        ASSERT_EQ(1u, lioCalls.size());
        EXPECT_EQ(0xA7, lioCalls[0].vector);
        EXPECT_EQ(std::string("00 00 80 01 7F 02 8F 01 00 ") + kindBytes[kind] + " 00 00 00 " +
                      fmt("%02X ", lioPatternBlock() & 0xFF) + fmt("%02X", lioPatternBlock() >> 8) +
                      " 00 10",
                  bytes(0, 0, 17))
            << "kind " << kind;
    }
}

TEST_F(ProgramLioBlocks, LineSwatchPutsSInWordElevenAndByteThirteen) {
    lioLine(-1, 2, 3, -4, 15, 5, 9, 0x1234);
    ASSERT_EQ(1u, lioCalls.size());
    EXPECT_EQ("FF FF 02 00 03 00 FC FF 0F 02 01 09 00 09 34 12 00 10", bytes(0, 0, 17));
}

TEST_F(ProgramLioBlocks, PatternBlockIsFourBytesOfTheProgramsData) {
    const uint16_t first = lioPatternBlock();
    EXPECT_NE(0, first);
    // The next static placed after it starts no less than four bytes further on.
    EXPECT_GE(pc98::reserveStatic(1), first + 4);
}

// What INT 18h saw: AX, CX, DS:BX and the 74 bytes at DS:BX.
struct CrtCall {
    uint16_t ax, cx, ds, bx;
    std::string block;
};
std::vector<CrtCall> crtCalls;

void recordCrt(pc98::Regs& r) {
    std::string block;
    for (int i = 0; i < 74; ++i)
        block += static_cast<char>(pc98::peekByte(r.ds, static_cast<uint16_t>(r.bx + i)));
    crtCalls.push_back({r.ax, r.cx, r.ds, r.bx, block});
}

TEST_F(ProgramPlatform, GdcLineBuildsItsSeventyFourByteBlock) {
    const pc98::FarAddress a = pc98::interruptRoutine(recordCrt);
    pc98::pokeWord(0, 0x18 * 4, a.offset);
    pc98::pokeWord(0, 0x18 * 4 + 2, a.segment);
    crtCalls.clear();
    const struct {
        int mode, box;
        uint16_t cx;
        uint8_t shape;
    } cases[] = {{2, 0, 0xA000, 1}, {1, 1, 0x9000, 2}, {0, 0, 0x8000, 1}, {3, 5, 0x8000, 2}};
    for (const auto& c : cases) {
        crtCalls.clear();
        gdcLine(100, -2, 639, 399, 0xF0E1, c.mode, c.box);
        ASSERT_EQ(1u, crtCalls.size());
        const CrtCall& call = crtCalls[0];
        EXPECT_EQ(0x47, call.ax >> 8) << "mode " << c.mode;
        EXPECT_EQ(c.cx, call.cx) << "mode " << c.mode;
        EXPECT_EQ(pc98::dataSegment(), call.ds);
        std::string expected(74, '\0');
        expected[2] = 1;
        expected.replace(8, 4, "\x64\x00\xFE\xFF", 4);
        expected.replace(22, 4, "\x7F\x02\x8F\x01", 4);
        expected.replace(32, 2, "\xE1\xF0", 2);
        expected[40] = static_cast<char>(c.shape);
        EXPECT_EQ(hex(expected), hex(call.block)) << "mode " << c.mode << " box " << c.box;
        // Whatever the block held before, the next call starts from zero again.
        for (int i = 0; i < 74; ++i)
            pc98::pokeByte(call.ds, static_cast<uint16_t>(call.bx + i), 0xEE);
    }
}

TEST_F(ProgramPlatform, DisplaySwitchAndAccessPagePorts) {
    graphicsDisplayOff();
    EXPECT_FALSE(pc98::graphicsDisplayOn());
    graphicsDisplayOn();
    EXPECT_TRUE(pc98::graphicsDisplayOn());
    setAccessPage(1);
    EXPECT_EQ(1, pc98::video::accessPageIndex());
    setAccessPage(0);
    EXPECT_EQ(0, pc98::video::accessPageIndex());
    EXPECT_EQ((std::vector<std::string>{"out A2 0C", "out A2 0D", "out A6 01", "out A6 00"}),
              trace(isPort));
}

TEST_F(ProgramPlatform, WaitVsyncReturnsAtTheStartOfTheNextRetrace) {
    using pc98::timing::frameNs;
    using pc98::timing::retraceStartNs;
    const struct {
        const char* when;
        uint64_t start;
        uint64_t returns;
    } cases[] = {
        {"in the visible lines", 1000, retraceStartNs},
        {"at a retrace's first moment", retraceStartNs, frameNs + retraceStartNs},
        {"inside a retrace", retraceStartNs + 1000, frameNs + retraceStartNs},
        {"in the next frame", frameNs + 5, frameNs + retraceStartNs},
    };
    for (const auto& c : cases) {
        switchOn(config);
        // Work that lasts until the start, its time passed in the host.
        pc98::pace::charge(c.start);
        pc98::timing::settle();
        ASSERT_EQ(c.start, host.time);
        waitVsync();
        EXPECT_EQ(c.returns, host.time) << c.when;
    }
}

} // namespace
