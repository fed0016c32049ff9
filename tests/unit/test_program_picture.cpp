// Tests of the palette file and of picture loading: the palette file's word order and its
// conversions end to end, short and long files; the base name of a picture name; the plane files
// read into the picture page, the planes wiped, the palette applied, the cleared band, the
// interlaced page copy and the hair count.
#include "program_test.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "console/escape_sequences.h"
#include "hair/hair_table.h"
#include "pc98/dos_crt.h"
#include "pc98/pace.h"
#include "pc98/timing.h"
#include "pc98/video.h"
#include "picture/palette.h"
#include "picture/palette_file.h"
#include "picture/picture_load.h"
#include "platform/display.h"
#include "platform/lio.h"
#include "temp_dir.h"

namespace {

using namespace programtest;
namespace video = pc98::video;

// The word numbers of each entry's hue in the palette file; its saturation is 8 words further
// on, its value 16.
constexpr int hueWord[16] = {0, 25, 26, 27, 28, 29, 30, 31, 24, 1, 2, 3, 4, 5, 6, 7};

// The parent directories are made first, because an ofstream does not create them. The stream is a
// temporary, closed at the end of its statement, so the bytes are on disk before a test loads the
// file. An existing file is truncated, which lets a test write shorter and shorter contents under
// one name.
void writeFile(const std::string& name, const std::string& bytes) {
    std::filesystem::path parent = std::filesystem::path(name).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::ofstream(name, std::ios::binary) << bytes;
}

// Low byte first, as the palette file stores its words. The masks keep negative hues intact: -30
// is FFE2h and becomes E2h FFh.
std::string wordBytes(const std::vector<int16_t>& words) {
    std::string out;
    for (int16_t w : words) {
        out += static_cast<char>(w & 0xFF);
        out += static_cast<char>((w >> 8) & 0xFF);
    }
    return out;
}

// 48 words with one (hue, saturation, value) per entry.
std::vector<int16_t> paletteWords(const int16_t hsv[16][3]) {
    std::vector<int16_t> words(48, 0);
    // Entry 9, for example, puts its hue, saturation and value in words 1, 9 and 17, and entry 1
    // in words 25, 33 and 41.
    for (int e = 0; e < 16; ++e)
        for (int c = 0; c < 3; ++c) words[hueWord[e] + 8 * c] = hsv[e][c];
    return words;
}

// A palette whose every entry is different from every conversion result of these tests.
Palette markedPalette() {
    Palette p;
    // The levels run from 40 to 95, above the highest converted level of 15 and still within
    // int8_t, so a kept entry cannot be taken for a converted one.
    for (int i = 0; i < 16; ++i)
        p.entry[i] = {static_cast<int8_t>(40 + i), static_cast<int8_t>(60 + i),
                      static_cast<int8_t>(80 + i)};
    return p;
}

// Entries are compared as text, so a failed check shows all three levels at once, negative ones
// included.
std::string levels(const PaletteEntry& e) {
    return fmt("(%d, %d, %d)", e.red, e.green, e.blue);
}

// The bytes of a test plane file: a pattern different in every plane and nonzero in the band.
uint8_t patternByte(int plane, int offset) {
    // The sum wraps at 256: plane 1, offset 80 gives 1040 + 5 + 71 + 1 = 1117, kept as 5Dh. Going
    // down one row adds 1045, which is 21 after wrapping, so data shifted by a row shows up as a
    // difference.
    return static_cast<uint8_t>(offset * 13 + offset / 80 * 5 + plane * 71 + 1);
}

std::string planeFile(int plane) {
    std::string bytes(video::planeBytes, '\0');
    for (int i = 0; i < video::planeBytes; ++i) bytes[i] = static_cast<char>(patternByte(plane, i));
    return bytes;
}

// The index is both the plane number and the bit number in the masks: mask 3 stands for .B1 and
// .R1, mask 8 for .E1.
const char* const planeExtensions[4] = {".B1", ".R1", ".G1", ".E1"};

// Plane files of the planes in the mask and, if given, a palette file, upper-case on the host.
void writePicture(const std::string& base, int mask, const std::vector<int16_t>& palette = {}) {
    // Bit p of the mask writes plane p's file. An empty palette vector, the default, means that no
    // .ALG file is written.
    for (int p = 0; p < 4; ++p)
        if (mask & (1 << p)) writeFile(base + planeExtensions[p], planeFile(p));
    if (!palette.empty()) writeFile(base + ".ALG", wordBytes(palette));
}

// Where a plane of a page differs from what is expected of it: "" when nowhere.
std::string planeDifference(int page, int plane, const std::function<uint8_t(int)>& expected) {
    // The page's memory is read directly, whichever page is selected for access, so both pages can
    // be checked after a load. The expected function is asked again for the first difference, so
    // it must give the same value for the same offset each time.
    const uint8_t* bytes = video::page(page).plane[plane];
    int count = 0, first = -1;
    for (int i = 0; i < video::planeBytes; ++i)
        if (bytes[i] != expected(i)) {
            // The scan goes on after the first difference, so the message tells a single stray
            // byte from a plane that is wrong throughout.
            if (first < 0) first = i;
            ++count;
        }
    if (count == 0) return "";
    return fmt("page %d plane %d: %d bytes differ, the first at offset %d (row %d): %02X, not %02X",
               page, plane, count, first, first / 80, bytes[first], expected(first));
}

// The picture as loaded: the plane files' bytes, rows 384 to 399 cleared.
std::function<uint8_t(int)> loadedPlane(int plane) {
    // Row 384 starts at offset 30720. The plane number is captured by value because the returned
    // function outlives this call.
    return [plane](int i) { return i >= 384 * 80 ? uint8_t{0} : patternByte(plane, i); };
}

std::function<uint8_t(int)> filled(uint8_t value) {
    return [value](int) { return value; };
}

void fillPage(int page, uint8_t value) {
    for (auto& plane : video::page(page).plane) std::memset(plane, value, video::planeBytes);
}

bool isPort(const std::string& line) {
    // Searching backwards from position 0 can match at the start of the line and nowhere else,
    // which makes this a prefix test.
    return line.rfind("out ", 0) == 0;
}

// The names the DOS open calls were given, in order.
std::vector<std::string> openedNames(const std::vector<std::string>& lines) {
    std::vector<std::string> names;
    for (const std::string& l : lines) {
        // The prefix with its opening quote is 10 characters long, so the name starts at position
        // 10 and runs to the next quote. Backslashes stay doubled, as the trace writes them.
        if (l.rfind("dos open \"", 0) != 0) continue;
        names.push_back(l.substr(10, l.find('"', 10) - 10));
    }
    return names;
}

class ProgramPicture : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        prepare();
    }
    // Kept apart from SetUp because a test that calls switchOn again has to repeat these steps. A
    // failed ASSERT leaves just this function: called from SetUp it keeps the test body from
    // running, but called from a test body it lets the test go on.
    void prepare() {
        hideFunctionKeyLine();
        ASSERT_EQ(1, lioInstall());
        // The working palette is a global that loading a picture changes, so it is put back here
        // before each load that relies on it.
        workingPalette = defaultPalette;
    }
    // The relative names the tests write lie in this directory: the drive test maps A: to its
    // "mapped" subdirectory and writes the files under "mapped/".
    test::TempDir dir;
};

// ---- The palette file ----

TEST_F(ProgramPicture, PaletteFileConvertsEachEntryAsTheExamplesGive) {
    // The cases fix the accepted hues as -59 to 359, with -60 and 360 just outside. For (200, 50,
    // 80) the highest level is 80% of 15 = 12 and the lowest half of that, 6; green lies 20/60 of
    // the way down from 12 to 6, at 10. Hue 30 gives 7.5, which becomes 8, while hue -30 gives
    // -7.5, which becomes -7.
    const struct {
        int16_t hue, saturation, value;
        int red, green, blue; // -1: the entry keeps its levels
    } cases[16] = {
        {0, 100, 100, 15, 0, 0},      {30, 100, 100, 15, 8, 0},    {120, 100, 100, 0, 15, 0},
        {359, 100, 100, 15, 0, 0},    {200, 50, 80, 6, 10, 12},    {0, 0, 100, 15, 15, 15},
        {0, 100, 0, 0, 0, 0},         {180, 100, 0, 0, 0, 0},      {359, 50, 0, 0, 0, 0},
        {-30, 100, 100, 15, -7, 0},   {360, 100, 100, -1, -1, -1}, {-60, 100, 100, -1, -1, -1},
        {240, 100, 100, 0, 0, 15},    {300, 100, 100, 15, 0, 15},  {-59, 100, 100, 15, -14, 0},
        {1000, 100, 100, -1, -1, -1},
    };
    int16_t hsv[16][3];
    for (int e = 0; e < 16; ++e) {
        hsv[e][0] = cases[e].hue;
        hsv[e][1] = cases[e].saturation;
        hsv[e][2] = cases[e].value;
    }
    writeFile("COLOURS.ALG", wordBytes(paletteWords(hsv)));
    Palette p = markedPalette();
    // The file was written in upper case and is asked for in lower case, so this load also needs
    // the name to be matched without regard to case.
    ASSERT_EQ(1, loadPaletteFile("colours.alg", p));
    const Palette before = markedPalette();
    for (int e = 0; e < 16; ++e) {
        const auto& c = cases[e];
        // An entry with a hue outside the range must still have its marked levels. Comparing with
        // those, and not with black, shows that it was skipped and not cleared.
        const PaletteEntry want =
            c.red < 0 ? before.entry[e]
                      : PaletteEntry{static_cast<int8_t>(c.red), static_cast<int8_t>(c.green),
                                     static_cast<int8_t>(c.blue)};
        EXPECT_EQ(levels(want), levels(p.entry[e])) << "entry " << e << " from (" << c.hue << ", "
                                                    << c.saturation << ", " << c.value << ")";
    }
    EXPECT_EQ(0xF9, static_cast<uint8_t>(p.entry[9].green)) << "hue -30: green is the byte F9h";
}

TEST_F(ProgramPicture, PaletteFileWordZeroIsEntryZerosHueAndWordTwentyFourEntryEights) {
    // The words are placed by hand and not through paletteWords, so the order in hueWord is
    // checked against the loader independently of that helper.
    std::vector<int16_t> words(48, 0);
    words[0] = 120; // green
    words[8] = 100;
    words[16] = 100;
    words[24] = 240; // blue
    words[32] = 100;
    words[40] = 100;
    // Half of 15 is 7.5, so the red level is expected to be 8.
    words[1] = 0; // entry 9: red at half value
    words[9] = 100;
    words[17] = 50;
    words[25] = 60; // entry 1: yellow
    words[33] = 100;
    words[41] = 100;
    writeFile("ORDER.ALG", wordBytes(words));
    Palette p = markedPalette();
    ASSERT_EQ(1, loadPaletteFile("ORDER.ALG", p));
    EXPECT_EQ("(0, 15, 0)", levels(p.entry[0]));
    EXPECT_EQ("(0, 0, 15)", levels(p.entry[8]));
    EXPECT_EQ("(8, 0, 0)", levels(p.entry[9]));
    EXPECT_EQ("(15, 15, 0)", levels(p.entry[1]));
    // Hue 0 is in range, so entries whose words are all zero are converted to black and lose their
    // marked levels.
    for (int e : {2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15})
        EXPECT_EQ("(0, 0, 0)", levels(p.entry[e])) << "entry " << e << " from words of zero";
}

TEST_F(ProgramPicture, PaletteFileIgnoresTheBytesAfterTheNinetySixth) {
    int16_t hsv[16][3];
    for (int e = 0; e < 16; ++e) {
        // Hues run from 0 to 330, saturations from 100 down to 55 and values from 50 up to 95. All
        // are in range, so each entry is converted and none passes merely by being kept.
        hsv[e][0] = static_cast<int16_t>(e * 22);
        hsv[e][1] = static_cast<int16_t>(100 - e * 3);
        hsv[e][2] = static_cast<int16_t>(50 + e * 3);
    }
    const std::string exact = wordBytes(paletteWords(hsv));
    writeFile("EXACT.ALG", exact);
    // Nine more words and three single bytes follow, 21 bytes in all. The two loads are compared
    // with each other, so the test needs no table of expected levels.
    writeFile("LONGER.ALG", exact + wordBytes({0, 0, 0, 0, 0, 0, 360, 1, 2}) + "\x1a\r\n");
    Palette a = markedPalette(), b = markedPalette();
    ASSERT_EQ(1, loadPaletteFile("EXACT.ALG", a));
    ASSERT_EQ(1, loadPaletteFile("LONGER.ALG", b));
    for (int e = 0; e < 16; ++e) EXPECT_EQ(levels(a.entry[e]), levels(b.entry[e])) << "entry " << e;
}

TEST_F(ProgramPicture, PaletteFileShorterThanNinetySixBytesLeavesTheIncompleteEntries) {
    // Every word 120, 100, 100 would make an entry green; the entries not all in the file keep
    // their levels. Entry 0's words are the first group's first ones (the exchange).
    const struct {
        // With 47 bytes, words 0 to 22 are whole and word 23 lacks its high byte. Entry 15 takes
        // its value from word 23 and is kept, while entries 0 and 9 to 14 are complete; the 48th
        // byte completes entry 15. In the same way 95 bytes leave out entry 7 alone, whose value
        // is word 47.
        int length;
        const char* converted; // "1" for an entry converted, "." for one kept, entries 0 to 15
    } cases[] = {
        {0, "................"},  {1, "................"},  {47, "1........111111."},
        {48, "1........1111111"}, {49, "1........1111111"}, {95, "1111111.11111111"},
        {96, "1111111111111111"},
    };
    int16_t hsv[16][3];
    for (auto& e : hsv) {
        e[0] = 120;
        e[1] = 100;
        e[2] = 100;
    }
    const std::string all = wordBytes(paletteWords(hsv));
    for (const auto& c : cases) {
        writeFile("SHORT.ALG", all.substr(0, c.length));
        Palette p = markedPalette();
        // A file that opens counts as loaded at any length, even 0 bytes; the result 0 is left for
        // a file that cannot be opened.
        EXPECT_EQ(1, loadPaletteFile("SHORT.ALG", p)) << c.length << " bytes";
        std::string got;
        // An entry that is neither green nor untouched becomes '?', so one converted from partly
        // read words cannot pass as either of the others.
        for (int e = 0; e < 16; ++e)
            got += levels(p.entry[e]) == "(0, 15, 0)"                       ? '1'
                   : levels(p.entry[e]) == levels(markedPalette().entry[e]) ? '.'
                                                                            : '?';
        EXPECT_EQ(std::string(c.converted), got) << c.length << " bytes";
    }
}

TEST_F(ProgramPicture, PaletteFileThatCannotBeOpenedGivesZeroAndChangesNothing) {
    Palette p = markedPalette();
    EXPECT_EQ(0, loadPaletteFile("NONE.ALG", p));
    for (int e = 0; e < 16; ++e)
        EXPECT_EQ(levels(markedPalette().entry[e]), levels(p.entry[e])) << "entry " << e;
    EXPECT_TRUE(trace(isPort).empty()) << "no hardware written";
}

// ---- The base name ----

TEST(PictureBaseName, SplitsByTheDosRules) {
    // The extension is cut at the last dot of the file name, so a dot in a directory name stays.
    // The cut to 8 bytes comes after that and counts bytes, not characters: two double-byte
    // characters leave room for "PICT". When adding cases, do not let a hex digit follow a \x
    // escape directly, as the compiler would take it into the escape.
    const struct {
        const char* name;
        const char* base;
    } cases[] = {
        {"PIC", "PIC"},
        {"PIC.B1", "PIC"},
        {"PIC.XYZ", "PIC"},
        {"   PIC.ALG", "PIC"},
        {"pic.tar.gz", "pic.tar"},
        {"LONGPICTURE", "LONGPICT"},
        {"LONGPICTURE.B1", "LONGPICT"},
        {"A:PIC.E1", "A:PIC"},
        {"A:\\PICTURES\\HEAD.B1", "A:\\PICTURES\\HEAD"},
        {"DIR.X\\PIC", "DIR.X\\PIC"},
        {"DIR/SUB/PIC.R1", "DIR/SUB/PIC"},
        {"DIR\\", "DIR\\"},
        {".B1", ""},
        {"", ""},
        // 表 is 95h 5Ch: its trail byte is no separator.
        {"\x95\x5C.B1", "\x95\x5C"},
        {"D\\\x95\x5C\x95\x5CPICTURE.G1", "D\\\x95\x5C\x95\x5CPICT"},
        {"\x95\x5CLONGPICTURE", "\x95\x5CLONGPI"},
        {"\x95\x5C\\\x95\x5C", "\x95\x5C\\\x95\x5C"},
        // A backslash after a single-byte katakana (A0h-DFh) splits.
        {"\xB1\\LONGPICTURE", "\xB1\\LONGPICT"},
    };
    for (const auto& c : cases) {
        char base[pictureNameSize];
        pictureBaseName(c.name, base);
        // The names are compared in hex because some hold Shift-JIS bytes that would not print
        // legibly in a failure message.
        EXPECT_EQ(hex(c.base), hex(base)) << "name \"" << c.name << "\"";
    }
}

TEST(PictureBaseName, KeepsAtMostSixtyFiveBytesOfDirectoryAndConsidersEightyBytes) {
    char base[pictureNameSize];
    // The directory is 67 bytes with its backslash, the drive not counted. The 65 bytes kept are
    // all D, so the closing backslash is lost and the file name follows directly.
    pictureBaseName(("C:" + std::string(66, 'D') + "\\PICTURE.B1").c_str(), base);
    EXPECT_EQ("C:" + std::string(65, 'D') + "PICTURE", std::string(base));

    // Bytes after the 80th (blanks skipped first) are not looked at: the dot at 81 is no
    // extension, and the file name is still cut to 8 bytes.
    const std::string name = "  " + std::string(70, 'D') + "\\" + "ABCDEFGHIJ" + ".B1";
    // Without the blanks, the first 80 bytes are 70 times D, the backslash and "ABCDEFGHI", so
    // neither the J nor the extension is seen.
    pictureBaseName(name.c_str(), base);
    EXPECT_EQ(std::string(65, 'D') + "ABCDEFGH", std::string(base));
}

// ---- Loading a picture ----

TEST_F(ProgramPicture, NamesWithAndWithoutAnExtensionLoadTheSamePlaneAndPaletteFiles) {
    int16_t hsv[16][3] = {};
    // Entry 1 becomes pure blue, (0, 0, 15), which is looked for below both in the working palette
    // and in the video hardware.
    hsv[1][0] = 240;
    hsv[1][1] = 100;
    hsv[1][2] = 100;
    writePicture("PIC", 15, paletteWords(hsv));
    for (const char* name : {"PIC", "PIC.B1", "PIC.XYZ", "pic", " pic.xyz"}) {
        // Each name starts from a fresh machine, so the trace holds the opens of one load and
        // nothing of the previous name's picture or palette remains.
        switchOn(config);
        prepare();
        // The two pages get different fillings, so a byte that the load leaves unwritten shows up
        // on either of them.
        fillPage(0, 0x55);
        fillPage(1, 0xAA);
        EXPECT_EQ(15, loadPicture(name)) << name;
        std::vector<std::string> opened = openedNames(trace());
        // The opens carry the name in the caller's case, so it is raised before comparing. The
        // cast to unsigned char is needed because toupper is undefined for negative values.
        for (std::string& o : opened)
            for (char& ch : o) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // The planes are opened from 3 down to 0 and the palette file last, after it is known
        // whether a plane was found.
        EXPECT_EQ((std::vector<std::string>{"PIC.E1", "PIC.G1", "PIC.R1", "PIC.B1", "PIC.ALG"}),
                  opened)
            << name;
        for (int page = 0; page < 2; ++page)
            for (int plane = 0; plane < 4; ++plane)
                EXPECT_EQ("", planeDifference(page, plane, loadedPlane(plane))) << name;
        EXPECT_EQ("(0, 0, 15)", levels(workingPalette.entry[1])) << name;
        EXPECT_EQ(15, video::paletteEntry(1).blue) << name << ": the palette applied";
        EXPECT_EQ(0, video::paletteEntry(1).red) << name;
        EXPECT_EQ(0, video::accessPageIndex()) << name;
    }
}

TEST_F(ProgramPicture, EachPlaneFileIsOneReadOfThirtyTwoThousandBytesIntoItsSegment) {
    writePicture("PIC", 15);
    ASSERT_EQ(15, loadPicture("PIC"));
    std::vector<std::string> reads;
    // What is compared begins after the first space at or beyond position 16: the address, the
    // count asked for and the count read. Whatever stands before it in the trace line does not
    // matter to the test.
    for (const std::string& l : trace())
        if (l.rfind("dos read ", 0) == 0) reads.push_back(l.substr(l.find(' ', 16) + 1));
    EXPECT_EQ((std::vector<std::string>{
                  "E000:0000 count 32000 -> 32000", "B800:0000 count 32000 -> 32000",
                  "B000:0000 count 32000 -> 32000", "A800:0000 count 32000 -> 32000"}),
              reads);
}

TEST_F(ProgramPicture, DriveAndDirectoryStayPartOfTheBaseName) {
    // The drive mapping must be in the configuration before switchOn is given it, and the set-up
    // steps are then needed again.
    config.drives = {{'A', dir.path() + "/mapped"}};
    switchOn(config);
    prepare();
    writePicture("mapped/PICTURES/HEAD", 15);
    writePicture("HEAD", 1); // the same file name in the current directory must not be taken
    // If the file in the current directory were taken, the mask would be 1 and not 15, as just its
    // .B1 exists.
    EXPECT_EQ(15, loadPicture("a:\\pictures\\head.b1"));
    // The trace quotes a backslash as two.
    EXPECT_EQ((std::vector<std::string>{R"(a:\\pictures\\head.E1)", R"(a:\\pictures\\head.G1)",
                                        R"(a:\\pictures\\head.R1)", R"(a:\\pictures\\head.B1)",
                                        R"(a:\\pictures\\head.ALG)"}),
              openedNames(trace()));
    for (int plane = 0; plane < 4; ++plane)
        EXPECT_EQ("", planeDifference(0, plane, loadedPlane(plane)));
}

TEST_F(ProgramPicture, AFileNameOfElevenBytesIsCutToEight) {
    writePicture("LONGPICT", 15);
    // Both sets exist with the same contents, so the mask would be 15 either way; the opened name
    // is what shows which one was read.
    writePicture("LONGPICTURE", 15);
    EXPECT_EQ(15, loadPicture("LONGPICTURE"));
    EXPECT_EQ("LONGPICT.E1", openedNames(trace()).at(0));
}

TEST_F(ProgramPicture, ATrailByteBackslashDoesNotSplit) {
    // The host file carries the character itself in its name, while the load below asks for it by
    // its two Shift-JIS bytes, so the name has to be converted on the way.
    writePicture("表", 15); // 95h 5Ch in Shift-JIS
    EXPECT_EQ(15, loadPicture("\x95\x5C.B1"));
    EXPECT_EQ("", planeDifference(0, 2, loadedPlane(2)));
}

TEST_F(ProgramPicture, OnlyBAndRPresentGiveMaskThreeAndColoursZeroToThree) {
    writePicture("PIC", 3);
    // With every bit set beforehand, a plane that was not wiped would stay at FFh and turn pixels
    // into colours of 4 and above.
    fillPage(0, 0xFF);
    fillPage(1, 0xFF);
    EXPECT_EQ(3, loadPicture("PIC"));
    for (int page = 0; page < 2; ++page) {
        EXPECT_EQ("", planeDifference(page, 0, loadedPlane(0)));
        EXPECT_EQ("", planeDifference(page, 1, loadedPlane(1)));
        EXPECT_EQ("", planeDifference(page, 2, filled(0)));
        EXPECT_EQ("", planeDifference(page, 3, filled(0)));
    }
    // Planes 2 and 3 add 4 and 8 to a pixel's colour, so a colour above 3 would mean that a bit is
    // left in one of them.
    int above3 = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) above3 += video::pixel(video::page(0), x, y) > 3;
    EXPECT_EQ(0, above3) << "pixels of colours above 3 on the display page";
}

TEST_F(ProgramPicture, EachMaskLoadsItsPlanesAndWipesTheOthers) {
    // Mask 0 is left out: when no plane file is found the load wipes nothing, which the next test
    // covers.
    for (int mask = 1; mask <= 15; ++mask) {
        // Each mask has a picture name of its own, so plane files written for an earlier mask
        // cannot be found by a later one.
        writePicture("P" + std::to_string(mask), mask);
        fillPage(1, 0xC3);
        EXPECT_EQ(mask, loadPicture(("P" + std::to_string(mask)).c_str()));
        for (int plane = 0; plane < 4; ++plane)
            EXPECT_EQ(
                "", planeDifference(1, plane, mask & (1 << plane) ? loadedPlane(plane) : filled(0)))
                << "mask " << mask;
    }
}

TEST_F(ProgramPicture, OnlyThePaletteFilePresentGivesZeroAndChangesNothing) {
    int16_t hsv[16][3] = {};
    writeFile("PIC.ALG", wordBytes(paletteWords(hsv)));
    fillPage(0, 0x12);
    fillPage(1, 0x34);
    pc98::conPrintf("\x1b[25;1Hmessage");
    hairCount = 7;
    // The mark has to follow the message printed above, so that what is collected after it comes
    // from the load alone.
    setMark();
    // Port writes made before the load are counted here and skipped below.
    const size_t portsBefore = trace(isPort).size();
    EXPECT_EQ(0, loadPicture("PIC"));
    EXPECT_EQ((std::vector<std::string>{"PIC.E1", "PIC.G1", "PIC.R1", "PIC.B1"}),
              openedNames(trace()));
    for (int plane = 0; plane < 4; ++plane) {
        EXPECT_EQ("", planeDifference(0, plane, filled(0x12)));
        EXPECT_EQ("", planeDifference(1, plane, filled(0x34)));
    }
    // Of the port writes, the load adds the switch of the access page to page 1, where plane files
    // are read, and the switch back to page 0. The name of the palette file is absent from the
    // opens because no plane was found.
    const std::vector<std::string> ports = trace(isPort);
    EXPECT_EQ(
        (std::vector<std::string>{"out A6 01", "out A6 00"}),
        std::vector<std::string>(ports.begin() + static_cast<long>(portsBefore), ports.end()));
    EXPECT_EQ("", sinceMark()) << "the message line is left alone";
    EXPECT_EQ("message", rowBytes(25, 1, 7));
    EXPECT_EQ(7, hairCount);
    EXPECT_EQ(levels(defaultPalette.entry[8]), levels(workingPalette.entry[8]));
}

TEST_F(ProgramPicture, WithoutAPaletteFileThePaletteIsNeitherChangedNorWritten) {
    writePicture("PIC", 15);
    workingPalette.entry[3] = {1, 2, 3};
    EXPECT_EQ(15, loadPicture("PIC"));
    EXPECT_EQ("(1, 2, 3)", levels(workingPalette.entry[3]));
    // On the PC-98 a write to port A8h selects the palette entry before its levels are set, so no
    // such write means that no entry was set.
    for (const std::string& l : trace(isPort))
        EXPECT_NE(0u, l.rfind("out A8 ", 0)) << "a palette register written: " << l;
}

TEST_F(ProgramPicture, ALoadOverDrawnLinesShowsThePictureWithTheBandClearedOnBothPages) {
    writePicture("PIC", 15);
    // The lines fan out over the full height in colours 0 to 15 and end on row 399, so there is
    // something to remove both in the picture area and in the band.
    for (int i = 0; i < 20; ++i)
        lioLine(i * 30, 0, 639 - i * 30, 399, i % 16, 0, 0, lioPatternBlock());
    lioLine(0, 380, 639, 399, 15, 2, 0, lioPatternBlock());
    hairCount = 12;
    EXPECT_EQ(15, loadPicture("PIC"));
    for (int page = 0; page < 2; ++page)
        for (int plane = 0; plane < 4; ++plane)
            EXPECT_EQ("", planeDifference(page, plane, loadedPlane(plane)));
    // This check goes through the pixel colours of both pages, where one bit left in any plane is
    // enough to count.
    int band = 0;
    for (int page = 0; page < 2; ++page)
        for (int y = 384; y < 400; ++y)
            for (int x = 0; x < 640; ++x) band += video::pixel(video::page(page), x, y) != 0;
    EXPECT_EQ(0, band) << "pixels not colour 0 in rows 384-399";
    EXPECT_EQ(0, hairCount);
    EXPECT_EQ(25, pc98::text::cursorRow()) << "the message line cleared";
}

TEST_F(ProgramPicture, ShortPlaneFileFillsTheStartAndALongOneGivesItsFirstBytes) {
    // 1000 bytes end in the middle of row 12, so the boundary between read and unread bytes falls
    // inside a row.
    writeFile("PIC.B1", planeFile(0).substr(0, 1000));
    writeFile("PIC.R1", planeFile(1) + std::string(500, '\x77'));
    // Page 1 is where the files are read. Beyond byte 1000 its filling must remain, because a
    // plane whose file exists is not wiped, even if the file is short. From row 384 on it is
    // cleared all the same, and the short file still counts in the mask.
    fillPage(1, 0x5A);
    EXPECT_EQ(3, loadPicture("PIC"));
    EXPECT_EQ("", planeDifference(1, 0, [](int i) {
                  return i >= 384 * 80 ? uint8_t{0} : i < 1000 ? patternByte(0, i) : uint8_t{0x5A};
              }));
    EXPECT_EQ("", planeDifference(1, 1, loadedPlane(1)));
}

// ---- The page copy and the wipe ----

TEST_F(ProgramPicture, CopyPageSwitchesTheAccessPageTwicePerBytePairAndEndsOnTheDestination) {
    // The last case copies no plane, so it must write to no port at all.
    const struct { int source, mask; } cases[] = {{1, 15}, {0, 15}, {1, 5}, {1, 0}};
    for (const auto& c : cases) {
        // Switching on again gives each case an empty trace, so the count below is that of one
        // copy.
        switchOn(config);
        const int planesCopied = __builtin_popcount(static_cast<unsigned>(c.mask));
        copyPage(c.source, c.mask);
        const std::vector<std::string> ports = trace(isPort);
        // Each of the 200 row pairs has 80 byte pairs per plane, and each byte pair takes two
        // writes: 128000 for mask 15, 64000 for mask 5.
        ASSERT_EQ(static_cast<size_t>(2 * 200 * 80 * planesCopied), ports.size())
            << "source " << c.source << " mask " << c.mask;
        // Mismatches are counted and reported once, since a check per write could print more than
        // a hundred thousand failures.
        int wrong = 0;
        for (size_t i = 0; i < ports.size(); ++i)
            wrong += ports[i] != fmt("out A6 %02X", i % 2 == 0 ? c.source : 1 - c.source);
        EXPECT_EQ(0, wrong) << "writes not alternating source, destination";
        // With mask 0 the copy selects no page, so there is no final access page to check.
        if (!ports.empty()) {
            EXPECT_EQ(1 - c.source, video::accessPageIndex());
        }
    }
}

// How many byte pairs of the interlaced order (over the planes of the mask) the display page
// shows copied from the picture page, or -1 when the copied bytes are not such a beginning.
int copiedPairs(int mask) {
    // This walks the bytes in the order of the copy: row pair, then plane, then byte. It judges by
    // equality alone, so the two pages must differ in every byte of the mask's planes before the
    // copy starts; the callers ensure this by filling the display page with the complement of the
    // picture.
    int pairs = 0;
    bool ended = false;
    for (int k = 0; k < 200; ++k)
        for (int plane = 0; plane < 4; ++plane) {
            if (!(mask & (1 << plane))) continue;
            const uint8_t* shown = video::page(0).plane[plane];
            const uint8_t* picture = video::page(1).plane[plane];
            for (int j = 0; j < 80; ++j) {
                // Pair 0 is rows 0 and 399, pair 1 rows 2 and 397, pair 199 rows 398 and 1: even
                // rows go down from the top, odd rows up from the bottom.
                const int top = 2 * k * 80 + j, bottom = (399 - 2 * k) * 80 + j;
                const bool topCopied = shown[top] == picture[top];
                const bool bottomCopied = shown[bottom] == picture[bottom];
                // The two bytes of a pair must appear together, so a frame that showed one without
                // the other would fail the test.
                if (topCopied != bottomCopied) return -1;
                // A copied pair after an uncopied one means that the copied part is not a
                // beginning of the order.
                if (topCopied && ended) return -1;
                if (!topCopied) ended = true;
                if (!ended) ++pairs;
            }
        }
    return pairs;
}

TEST_F(ProgramPicture, CopyPageCopiesInTheInterlacedOrder) {
    // At the PC-9801's pace the copy spans frames, and each frame presented shows how far it got.
    for (int mask : {15, 0b1010}) {
        for (int plane = 0; plane < 4; ++plane)
            for (int i = 0; i < video::planeBytes; ++i) {
                video::page(1).plane[plane][i] = patternByte(plane, i);
                video::page(0).plane[plane][i] = static_cast<uint8_t>(~patternByte(plane, i));
            }
        std::vector<int> seen;
        // The callback refers to local variables, so it is removed right after the copy, before
        // they go out of scope.
        host.onFrame = [&] { seen.push_back(copiedPairs(mask)); };
        copyPage(1, mask);
        host.onFrame = nullptr;
        // 64000 byte pairs for mask 15, 32000 for the two planes of 1010b.
        const int total = 200 * 80 * __builtin_popcount(static_cast<unsigned>(mask));
        ASSERT_GE(seen.size(), 4u) << "frames presented during the copy";
        for (size_t i = 0; i < seen.size(); ++i) {
            ASSERT_GE(seen[i], 0) << "mask " << mask << " frame " << i
                                  << ": the bytes copied are not the start of the interlaced order";
            if (i > 0) {
                EXPECT_GE(seen[i], seen[i - 1]) << "mask " << mask << " frame " << i;
            }
        }
        // The first frame must come before a third of the pairs is copied; a copy done in one go
        // before any frame would fail here.
        EXPECT_LT(seen.front(), total / 3) << "mask " << mask;
        EXPECT_EQ(total, copiedPairs(mask)) << "mask " << mask << ": all copied at the end";
        for (int plane = 0; plane < 4; ++plane)
            if (!(mask & (1 << plane))) {
                EXPECT_EQ("",
                          planeDifference(0, plane,
                                          [plane](int i) {
                                              return static_cast<uint8_t>(~patternByte(plane, i));
                                          }))
                    << "plane " << plane << " is not in mask " << mask;
            }
    }
}

// At the PC-9801's pace the copy takes the time its port writes and VRAM accesses took: the
// frames presented while it runs show it advanced by what the cost table says was done by then,
// so the even rows come from the top and the odd rows from the bottom over the frames it takes.
TEST_F(ProgramPicture, AtThePc98PaceTheCopyShowsOverTheFramesItTakes) {
    for (int plane = 0; plane < 4; ++plane)
        for (int i = 0; i < video::planeBytes; ++i) {
            video::page(1).plane[plane][i] = patternByte(plane, i);
            video::page(0).plane[plane][i] = static_cast<uint8_t>(~patternByte(plane, i));
        }
    const pc98::pace::CostTable& c = pc98::pace::pc98Costs;
    // A byte pair takes two port writes, to select the source and then the destination, with two
    // bytes read from the one and two written to the other.
    const uint64_t pairCost = 2 * c.portWrite + 2 * c.vramRead + 2 * c.vramWrite;
    const uint64_t start = pc98::timing::now();
    struct Seen {
        int pairs;
        uint64_t at;
    };
    std::vector<Seen> seen;
    host.onFrame = [&] { seen.push_back({copiedPairs(15), pc98::timing::now() - start}); };
    copyPage(1, 15);
    host.onFrame = nullptr;
    const int total = 200 * 80 * 4;
    const uint64_t took = pc98::timing::now() - start;
    // The times must match exactly, so any further cost charged inside the copy, even once per
    // row, breaks this check.
    EXPECT_EQ(total * pairCost, took) << "the copy's time is its accesses' cost";
    // Retraces are counted as the difference between the two ends, so those begun before the copy
    // do not matter.
    const uint64_t retraces =
        pc98::timing::retracesBegun(start + took) - pc98::timing::retracesBegun(start);
    ASSERT_GE(retraces, 10u);
    EXPECT_EQ(retraces, seen.size()) << "each retrace during the copy presents one frame";
    for (size_t i = 0; i < seen.size(); ++i) {
        ASSERT_GE(seen[i].pairs, 0) << "frame " << i << " shows no start of the interlaced order";
        // The integer division gives the number of whole pairs paid for by then. The tolerance of
        // 1 allows for a frame that falls within a pair.
        EXPECT_NEAR(static_cast<double>(seen[i].at / pairCost), seen[i].pairs, 1) << "frame " << i;
        EXPECT_LT(seen[i].pairs, total) << "frame " << i;
    }
    EXPECT_EQ(total, copiedPairs(15));
}

TEST_F(ProgramPicture, CopyPageCopiesOnlyTheSelectedPlanes) {
    // Every byte of page 1 is one more than the byte at the same place on page 0, so a copied byte
    // can be told from one left alone.
    for (int page = 0; page < 2; ++page)
        for (int plane = 0; plane < 4; ++plane)
            for (int i = 0; i < video::planeBytes; ++i)
                video::page(page).plane[plane][i] =
                    static_cast<uint8_t>(patternByte(plane, i) + page);
    copyPage(1, 0b0101);
    // Planes 0 and 2 are in the mask and take over the source's extra 1; planes 1 and 3 keep the
    // display page's own bytes.
    for (int plane = 0; plane < 4; ++plane)
        EXPECT_EQ("", planeDifference(0, plane, [plane](int i) {
                      return static_cast<uint8_t>(patternByte(plane, i) + (plane % 2 == 0));
                  }));
    for (int plane = 0; plane < 4; ++plane)
        EXPECT_EQ("", planeDifference(1, plane,
                                      [plane](int i) {
                                          return static_cast<uint8_t>(patternByte(plane, i) + 1);
                                      }))
            << "the source is left as it was";
}

TEST_F(ProgramPicture, WipePlanesClearsTheSelectedPlanesOfTheAccessPageOnly) {
    // Both pages are filled again for each mask, since the previous one may have wiped planes.
    // Mask 6, for example, clears planes 1 and 2 and must leave 0 and 3 at EEh.
    for (int mask : {0, 1, 6, 8, 15}) {
        fillPage(0, 0xEE);
        fillPage(1, 0xEE);
        // wipePlanes takes no page and works on the one selected here, so page 0 must come through
        // unchanged.
        setAccessPage(1);
        wipePlanes(mask);
        for (int plane = 0; plane < 4; ++plane) {
            EXPECT_EQ("", planeDifference(1, plane, filled(mask & (1 << plane) ? 0 : 0xEE)))
                << "mask " << mask;
            EXPECT_EQ("", planeDifference(0, plane, filled(0xEE))) << "mask " << mask;
        }
    }
}

} // namespace
