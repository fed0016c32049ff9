// Tests of hair script playback: line preparation and pieces of 253 characters, the first
// character choosing the kind, field values and their remainders, palette lines, the 500-hair cap,
// the two messages, the caption and the growth under it, and scripts played in a row.
#include "program_test.h"

#include <cstring>
#include <filesystem>

#include "console/sjis_text.h"
#include "hair/growth_settings.h"
#include "hair/hair_table.h"
#include "pc98/video.h"
#include "picture/palette.h"
#include "platform/lio.h"
#include "script/playback.h"
#include "temp_dir.h"

namespace {

using namespace programtest;
using pc98::Key;

constexpr const char* esc = "\x1b";

// The console bytes of clearMessageLine.
const std::string clearBytes = std::string(esc) + "[2J" + esc + "[25;1H";

// The console bytes of a message shown through askKey, up to the hint.
std::string askBytes(const std::string& messageUtf8, const std::string& hint) {
    return std::string(esc) + "[32m" + sjis(messageUtf8) + ":" + esc + "[5;37m" + hint;
}

std::string captionBytes(const std::string& name) {
    return std::string(esc) + "[5;37m" + name + sjis(" を再生中！！");
}

// The pixels of the display page that are not colour 0.
int litPixels() {
    int lit = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) lit += pc98::video::pixel(pc98::video::page(0), x, y) != 0;
    return lit;
}

class ProgramPlayback : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_EQ(1, lioInstall());
        lioScreen(3, 0, 0, 1);
        workingPalette = defaultPalette;
    }
    void TearDown() override {
        for (const std::string& path : scripts) std::remove(path.c_str());
        ProgramTest::TearDown();
    }
    // A script file with this content, named after the test and the process (tests and other
    // builds' runs go side by side); removed when the test ends.
    std::string script(const std::string& content) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string path = ::testing::TempDir() + "vilo_playback_" + info->name() + "_" +
                                 std::to_string(::getpid()) + "_" + std::to_string(scripts.size()) +
                                 ".hai";
        std::ofstream(path, std::ios::binary) << content;
        scripts.push_back(path);
        return path;
    }
    // Plays a script with this content; returns its name.
    std::string play(const std::string& content) {
        const std::string name = script(content);
        setMark();
        playScript(name.c_str());
        return name;
    }
    std::vector<std::string> scripts;
};

TEST_F(ProgramPlayback, SettingLines) {
    const struct {
        const char* line;
        int density, curl, hairColor, speed;
    } cases[] = {
        {"Meow,5", 5, 5, 0, 5},
        {"M,150", 50, 5, 0, 5},
        {"M,-5", -5, 5, 0, 5},
        {"m,-150", -50, 5, 0, 5},
        {"M,40000", -36, 5, 0, 5}, // 40000 reads -25536
        {"M,65537", 1, 5, 0, 5},
        {"M,1000000000000000000099", 99, 5, 0, 5}, // 10^22 is a multiple of 65536
        {"M,+7", 7, 5, 0, 5},
        {"M,x5", 0, 5, 0, 5},
        {"M,--5", 0, 5, 0, 5},
        {"M,5x9", 5, 5, 0, 5},
        {"M,", 0, 5, 0, 5},
        {"M", 0, 5, 0, 5},
        {"Mx,7,8", 7, 5, 0, 5},
        {" \t M ,\t1 2 ", 12, 5, 0, 5},
        {"C,-7", 1, -7, 0, 5},
        {"c,199", 1, 99, 0, 5},
        {"I,-1", 1, 5, -1, 5},
        {"i,18", 1, 5, 2, 5},
        {"I,-150", 1, 5, -6, 5},
        {"S,0", 1, 5, 0, 0},
        {"s,-99", 1, 5, 0, -99},
    };
    for (const auto& c : cases) {
        resetGrowthSettings();
        play(std::string(c.line) + "\r\n");
        EXPECT_EQ(c.density, growthSettings.density) << c.line;
        EXPECT_EQ(c.curl, growthSettings.curl) << c.line;
        EXPECT_EQ(c.hairColor, growthSettings.hairColor) << c.line;
        EXPECT_EQ(c.speed, growthSettings.speed) << c.line;
    }
}

TEST_F(ProgramPlayback, HairLinesFillTheNextRecordUnchecked) {
    const struct {
        const char* line;
        int rootX, rootY, length, angle;
    } cases[] = {
        {"K, 10,\t2 0, 30, 40", 10, 20, 30, 40},
        {"k,1,2,3,4", 1, 2, 3, 4},
        {"K,70000,0,0,0", 4464, 0, 0, 0},
        {"K,-1,-32768,32768,99999", -1, -32768, -32768, -31073},
        {"K", 0, 0, 0, 0},
        {"K,1,2", 1, 2, 0, 0},
        {"KLMN,5,6,7,8,9", 5, 6, 7, 8},
    };
    for (const auto& c : cases) {
        hairTable[0] = {-9, -9, 77, 78, -9, -9};
        play(std::string("M,0\n") + c.line + "\n");
        const HairRecord& r = hairTable[0];
        EXPECT_EQ(c.rootX, r.rootX) << c.line;
        EXPECT_EQ(c.rootY, r.rootY) << c.line;
        EXPECT_EQ(c.length, r.length) << c.line;
        EXPECT_EQ(c.angle, r.angle) << c.line;
        EXPECT_EQ(77, r.tipX) << c.line << ": the tip is the growth's alone";
        EXPECT_EQ(78, r.tipY) << c.line;
        EXPECT_EQ(0, hairCount) << c.line;
    }
}

TEST_F(ProgramPlayback, PaletteLinesBringEntryAndLevelsIntoZeroTo15) {
    const struct {
        const char* line;
        int entry, red, green, blue;
    } cases[] = {
        {"P,-1,3,4,20", 15, 3, 4, 4},
        {"p,17,-16,15,31", 1, 0, 15, 15},
        {"P, 3", 3, 0, 0, 0},
        {"P,65552,-1,65535,16", 0, 15, 15, 0},
    };
    for (const auto& c : cases) {
        switchOn(config);
        ASSERT_EQ(1, lioInstall());
        workingPalette = defaultPalette;
        play(std::string(c.line) + "\n");
        const PaletteEntry& e = workingPalette.entry[c.entry];
        EXPECT_EQ(c.red, e.red) << c.line;
        EXPECT_EQ(c.green, e.green) << c.line;
        EXPECT_EQ(c.blue, e.blue) << c.line;
        std::vector<std::string> ports =
            trace([](const std::string& l) { return l.rfind("out A", 0) == 0; });
        EXPECT_EQ(
            (std::vector<std::string>{fmt("out A8 %02X", c.entry), fmt("out AA %02X", c.green),
                                      fmt("out AC %02X", c.red), fmt("out AE %02X", c.blue)}),
            ports)
            << c.line;
        const pc98::video::PaletteLevels& hw = pc98::video::paletteEntry(c.entry);
        EXPECT_EQ(c.red, hw.red) << c.line;
        // The other entries stay as they were.
        for (int i = 0; i < 16; ++i) {
            if (i == c.entry) continue;
            EXPECT_EQ(0, std::memcmp(&defaultPalette.entry[i], &workingPalette.entry[i], 3))
                << c.line << ": entry " << i;
        }
    }
}

TEST_F(ProgramPlayback, The501stHairLineIsIgnoredAndLaterLinesStillCount) {
    std::string text = "M,0\n";
    for (int i = 0; i < 501; ++i) text += fmt("K,%d,%d,%d,%d\n", i, i + 1, i + 2, i + 3);
    text += "K,-5,-5,-5,-5\nC,9\nS,0\nI,-1\nM,2\n";
    hairTable[500] = {1, 2, 3, 4, 5, 6};
    play(text);
    EXPECT_EQ(499, hairTable[499].rootX);
    EXPECT_EQ(502, hairTable[499].angle);
    EXPECT_EQ(1, hairTable[500].rootX) << "the working record is not filled";
    EXPECT_EQ(6, hairTable[500].angle);
    EXPECT_EQ(9, growthSettings.curl);
    EXPECT_EQ(2, growthSettings.density);
    EXPECT_EQ(0, hairCount);
    EXPECT_EQ(std::string::npos, console().find(sjis("記述に誤りがあります.")));
}

TEST_F(ProgramPlayback, LongLinesAreReadInPiecesOf253Characters) {
    // 300 characters: a comment of 253, then "M,7" and 44 more as a line of its own.
    const std::string line = ";" + std::string(252, 'x') + "M,7" + std::string(44, 'y');
    ASSERT_EQ(300u, line.size());
    growthSettings.density = 1;
    const std::string name = play("S,0\n" + line + "\n");
    EXPECT_EQ(7, growthSettings.density);
    EXPECT_EQ(std::string::npos, console().find(sjis("記述に誤りがあります.")));
    // Blanks do not count towards the 253: they are removed after the piece is read.
    growthSettings.density = 1;
    play(";" + std::string(250, ' ') + "xxM,8\n");
    EXPECT_EQ(8, growthSettings.density);
}

TEST_F(ProgramPlayback, AWrongFirstCharacterIsReportedAndTheLineSkipped) {
    pressWhenWaiting({Key::Return, Key::Return});
    // A line of a double-byte character ("あ") counts as wrong too.
    const std::string name = play("X,1,2\nM,9\n\x82\xA0,3\nK,1,2,3,4\n");
    EXPECT_EQ(9, growthSettings.density);
    EXPECT_TRUE(pending.empty()) << "one key for each wrong line";
    const std::string out = console();
    const std::string message = askBytes("記述に誤りがあります. 何かキーを押してください.", name);
    const size_t first = out.find(message);
    ASSERT_NE(std::string::npos, first) << hex(out);
    const size_t second = out.find(message, first + 1);
    ASSERT_NE(std::string::npos, second);
    EXPECT_EQ(std::string::npos, out.find(message, second + 1));
    EXPECT_LT(second, out.find(captionBytes(name)));
    EXPECT_EQ(1, hairTable[0].rootX);
}

TEST_F(ProgramPlayback, AnEmptyScriptShowsTheCaptionAndGrowsNothing) {
    for (const char* content : {"", ";only a comment\n\n \t \r\n",
                                "\x1a"
                                "X,1\n"}) {
        switchOn(config);
        ASSERT_EQ(1, lioInstall());
        growthSettings.density = 3;
        const std::string name = play(content);
        EXPECT_EQ(hex(clearBytes + captionBytes(name) + clearBytes), hex(sinceMark()))
            << "script " << hex(content);
        EXPECT_EQ(0, hairCount);
    }
}

TEST_F(ProgramPlayback, AScriptThatCannotBeOpenedIsReportedAndChangesNothing) {
    for (const std::string& name : {std::string("NOFILE.HAI"), ::testing::TempDir()}) {
        hairCount = 3;
        pressWhenWaiting({Key::Return});
        setMark();
        playScript(name.c_str());
        const std::string out = sinceMark();
        EXPECT_NE(std::string::npos, out.find(askBytes("ファイルが読み込めません.", name)))
            << hex(out);
        EXPECT_EQ(std::string::npos, out.find(sjis(" を再生中！！"))) << name;
        EXPECT_EQ(3, hairCount) << name;
        EXPECT_TRUE(pending.empty()) << name;
    }
    hairCount = 0;
}

TEST_F(ProgramPlayback, DensityPassesGrowUnderTheCaptionAndTheBandIsClearedAfter) {
    const std::string name =
        play("M,2\nC,3\nS,0\nI,12\nK,100,300,100,45\nK,320,395,100,0\nK,500,100,-100,90\n");
    int lines = 0;
    for (const std::string& l : trace())
        if (l.rfind("LIO GLINE", 0) == 0 && l.find("kind 0,0") != std::string::npos) ++lines;
    EXPECT_EQ(2 * 20 * 3, lines);
    const pc98::video::Page& page = pc98::video::page(0);
    int strand = 0, band = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x)
            (y >= 384 ? band : strand) += pc98::video::pixel(page, x, y) == 12;
    EXPECT_GT(strand, 100);
    EXPECT_EQ(0, band) << "the strand in the message band is erased";
    EXPECT_EQ(0, hairCount);
    EXPECT_EQ(hex(clearBytes + captionBytes(name) + clearBytes), hex(sinceMark()));
}

TEST_F(ProgramPlayback, DensityAndColourFromTheScriptDecideWhatIsDrawn) {
    const struct {
        const char* settings;
        int segments; // strand segments drawn for the two hairs
    } cases[] = {{"M,2\nI,5", 80}, {"M,1\nI,15", 40}, {"M,-5\nI,5", 0},
                 {"M,0\nI,5", 0},  {"M,2\nI,-1", 0},  {"M,3\nI,-15", 0}};
    for (const auto& c : cases) {
        switchOn(config);
        ASSERT_EQ(1, lioInstall());
        lioScreen(3, 0, 0, 1);
        play(std::string(c.settings) + "\nS,0\nK,100,100,60,0\nK,300,200,60,90\n");
        int segments = 0;
        for (const std::string& l : trace())
            if (l.rfind("LIO GLINE", 0) == 0 && l.find("kind 0,0") != std::string::npos) ++segments;
        EXPECT_EQ(c.segments, segments) << c.settings;
        EXPECT_EQ(c.segments > 0, litPixels() > 0) << c.settings;
    }
}

TEST_F(ProgramPlayback, ScriptsInARowKeepTheSettingsAndStartWithNoHairs) {
    const std::string first = script("M,0\nC,7\nK,1,2,3,4\nK,11,12,13,14\n");
    const std::string second = script("K,5,6,7,8\n");
    pressWhenWaiting({Key::Return, Key::Return});
    ASSERT_EQ(1, runProgram({"vilo", first, "NOFILE.HAI", second}));
    EXPECT_EQ(5, hairTable[0].rootX) << "the second script's hair goes into record 0";
    EXPECT_EQ(8, hairTable[0].angle);
    EXPECT_EQ(11, hairTable[1].rootX);
    EXPECT_EQ(7, growthSettings.curl);
    EXPECT_EQ(0, hairCount);
    EXPECT_EQ(3, host.bells);
    const std::string all = console();
    const std::string parts[] = {
        captionBytes(first),
        askBytes("ファイルが読み込めません.", "NOFILE.HAI"),
        captionBytes(second),
        "\a\a\a",
        askBytes("完了しました。", sjis(" 何かキーを押してください.")),
        sjis("(^^)/~~~ ｻｲﾅﾗｯ!"),
    };
    size_t at = 0;
    for (const std::string& part : parts) {
        const size_t found = all.find(part, at);
        ASSERT_NE(std::string::npos, found) << "missing, in this order: " << hex(part);
        at = found + part.size();
    }
}

TEST(ProgramPlaybackFields, RemoveCharKeepsTheOthersInOrder) {
    const struct {
        const char* text;
        char ch;
        const char* kept;
    } cases[] = {{" a b  c ", ' ', "abc"},
                 {"", ' ', ""},
                 {"\t\t", '\t', ""},
                 {"K,1\n", '\n', "K,1"},
                 {"abc", 'x', "abc"}};
    for (const auto& c : cases) {
        char buffer[32];
        std::strcpy(buffer, c.text);
        EXPECT_EQ(static_cast<int>(std::strlen(c.kept)), removeChar(buffer, c.ch)) << c.text;
        EXPECT_STREQ(c.kept, buffer) << c.text;
    }
}

TEST(ProgramPlaybackFields, NthFieldCopiesBetweenSeparators) {
    const struct {
        const char* line;
        int n;
        const char* field;
    } cases[] = {{"K,1,22,333", 1, "K"}, {"K,1,22,333", 2, "1"}, {"K,1,22,333", 4, "333"},
                 {"K,1,22,333", 5, ""},  {"K,,3", 2, ""},        {"K,,3", 3, "3"},
                 {",a", 1, ""},          {"abc", 1, "abc"},      {"abc", 2, ""},
                 {"a,b,", 3, ""},        {"a,b,", 4, ""}};
    for (const auto& c : cases) {
        char out[32];
        std::memset(out, '#', sizeof out);
        nthField(out, c.line, ',', c.n);
        EXPECT_STREQ(c.field, out) << c.line << " field " << c.n;
    }
}

class ProgramPlaybackPicture : public ProgramPlayback {};

TEST_F(ProgramPlaybackPicture, AnFLineThatLoadsAPictureForgetsTheHairsBeforeIt) {
    const std::string head = std::string(VILO_SOURCE_DIR) + "/assets/samples/HEAD";
    play("K,1,1,1,1\nK,2,2,2,2\nF," + head + "\nK,9,8,7,6\nM,0\n");
    EXPECT_EQ(9, hairTable[0].rootX) << "the hair after the picture goes into record 0";
    EXPECT_EQ(6, hairTable[0].angle);
    EXPECT_EQ(2, hairTable[1].rootX) << "records beyond are left as they were";
    EXPECT_GT(litPixels(), 10000) << "the picture is shown";
}

TEST_F(ProgramPlaybackPicture, AnFLineWithoutPictureChangesNothing) {
    for (const char* line : {"F,NOPIC", "F,", "F"}) {
        play(std::string("K,1,1,1,1\n") + line + "\nK,2,2,2,2\nM,0\n");
        EXPECT_EQ(1, hairTable[0].rootX) << line;
        EXPECT_EQ(2, hairTable[1].rootX) << line << ": the hairs before it are kept";
        EXPECT_EQ(0, litPixels()) << line;
    }
}

struct PictureNameCase {
    const char* line;
    bool loads;
};

TEST_F(ProgramPlaybackPicture, AnFLineKeepsTheBlanksInsideItsNameAndDropsThoseAround) {
    test::TempDir dir;
    std::filesystem::create_directories("My Pics");
    std::filesystem::create_directories("My\tPics");
    const std::string samples = std::string(VILO_SOURCE_DIR) + "/assets/samples/";
    for (const char* part : {"B1", "R1", "G1", "E1"})
        std::filesystem::copy_file(samples + "HEAD." + part, std::string("My Pics/HEAD.") + part);
    const PictureNameCase cases[] = {
        {"F,My Pics/HEAD", true},          {"F,My Pics\\HEAD", true},
        {" F\t, \tMy Pics/HEAD \t", true}, {"f,My Pics/HEAD,1,2", true},
        {"F,My Pics/HEAD\r", true}, // the CR of a CR LF line end goes before the line is read
        {"F,MyPics/HEAD", false},          {"F,My  Pics/HEAD", false},
        {"F,My\tPics/HEAD", false}, // a tab inside is kept: the folder of that name is empty
        {"F,My Pics/HE AD", false},
    };
    for (const PictureNameCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::memset(&pc98::video::page(0), 0, sizeof(pc98::video::Page));
        play(std::string("K,1,1,1,1\n") + c.line + "\nK,2,2,2,2\nM,0\n");
        EXPECT_EQ(c.loads ? 10000 : 0, std::min(10000, litPixels()))
            << (c.loads ? "the picture is not shown" : "a picture is shown");
        EXPECT_EQ(c.loads ? 2 : 1, hairTable[0].rootX)
            << "a loaded picture forgets the hair before it";
    }
}

} // namespace
