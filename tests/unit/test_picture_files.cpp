// Picture files: the plane and palette file writer and reader, the palette file's layout, the
// pixels they show, and vilo-picture's import and export run as the built tool.
#include "common/plane_files.h"
#include "host/run/png.h"
#include "picture_tool_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A fresh directory for each test, removed afterwards.
class PictureFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "vilo_picture_XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir = name;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
};

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::string hex(const uint8_t* bytes, size_t count) {
    std::string text;
    char b[4];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(b, sizeof b, "%02X ", bytes[i]);
        text += b;
    }
    return text;
}

// The program's default palette: red, green, blue of indices 0 to 15.
constexpr uint8_t defaultLevels[16][3] = {
    {0, 0, 0},   {0, 0, 12},  {12, 0, 0},   {12, 0, 12},  {0, 12, 0}, {0, 12, 12},
    {12, 12, 0}, {7, 7, 7},   {12, 12, 12}, {0, 0, 15},   {15, 0, 0}, {15, 0, 15},
    {0, 15, 0},  {0, 15, 15}, {15, 15, 0},  {15, 15, 15},
};

std::vector<uint8_t> littleEndian(const std::vector<int>& words) {
    std::vector<uint8_t> bytes;
    for (int w : words) {
        bytes.push_back(static_cast<uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
    }
    return bytes;
}

} // namespace

TEST_F(PictureFiles, PaletteFileOfTheDefaultPaletteIsByteExact) {
    // Entries 0 and 9 to 15 first, then entries 8 and 1 to 7; hues, saturations, values.
    const std::vector<uint8_t> expected = littleEndian({
        0,  240, 0,   300, 120, 180, 60,  0,   // hues of 0, 9..15
        0,  100, 100, 100, 100, 100, 100, 0,   // saturations
        0,  100, 100, 100, 100, 100, 100, 100, // values
        0,  240, 0,   300, 120, 180, 60,  0,   // hues of 8, 1..7
        0,  100, 100, 100, 100, 100, 100, 0,   // saturations
        80, 80,  80,  80,  80,  80,  80,  47,  // values
    });
    uint8_t bytes[host::paletteFileBytes];
    host::paletteFileFor(defaultLevels, bytes);
    EXPECT_EQ(hex(bytes, sizeof bytes), hex(expected.data(), expected.size()));
}

TEST_F(PictureFiles, PlanesAndPaletteSurviveAWriteAndARead) {
    auto written = std::make_unique<host::PlanePicture>();
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < host::planeFileBytes; ++i)
            written->planes[p][i] = static_cast<uint8_t>(i * (p + 3) + (i >> 8) + p);
    for (int e = 0; e < 16; ++e)
        for (int c = 0; c < 3; ++c)
            written->levels[e][c] = static_cast<uint8_t>((e * 7 + c * 5) % 16);
    std::string error;
    ASSERT_TRUE(host::savePlaneFiles(path("PIC"), written->planes, written->levels, error))
        << error;
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"PIC.ALG", "PIC.B1", "PIC.E1", "PIC.G1", "PIC.R1"}));
    EXPECT_EQ(readFile(path("PIC.ALG")).size(), 96u);
    // Plane files are the planes' bytes exactly, B R G E.
    const char* names[4] = {"PIC.B1", "PIC.R1", "PIC.G1", "PIC.E1"};
    for (int p = 0; p < 4; ++p) {
        std::vector<uint8_t> file = readFile(path(names[p]));
        ASSERT_EQ(file.size(), 32000u) << names[p];
        EXPECT_EQ(std::memcmp(file.data(), written->planes[p], 32000), 0) << names[p];
    }

    auto read = std::make_unique<host::PlanePicture>();
    std::memset(read.get(), 0x77, sizeof *read);
    host::PlaneFilesFound found;
    ASSERT_TRUE(host::loadPlaneFiles(path("PIC"), *read, found, error)) << error;
    EXPECT_TRUE(found.palette && found.plane[0] && found.plane[1] && found.plane[2] &&
                found.plane[3]);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(std::memcmp(read->planes[p], written->planes[p], 32000), 0) << names[p];
    for (int e = 0; e < 16; ++e)
        EXPECT_EQ(hex(read->levels[e], 3), hex(written->levels[e], 3)) << "entry " << e;
}

TEST_F(PictureFiles, ReadingTakesWordZeroForEntryZeroAndWordTwentyFourForEntryEight) {
    std::vector<int> words(48, 0);
    words[0] = 120; // entry 0: green
    words[8] = 100;
    words[16] = 100;
    words[24] = 240; // entry 8: blue
    words[32] = 100;
    words[40] = 100;
    words[25] = 360; // entry 1: a hue out of range keeps the levels before
    words[33] = 100;
    words[41] = 100;
    std::vector<uint8_t> bytes = littleEndian(words);
    bytes.resize(120, 0xFF); // bytes past the 96th are ignored
    writeFile(path("P.ALG"), bytes);

    auto picture = std::make_unique<host::PlanePicture>();
    std::memcpy(picture->levels, defaultLevels, sizeof defaultLevels);
    host::PlaneFilesFound found;
    std::string error;
    ASSERT_TRUE(host::loadPlaneFiles(path("P"), *picture, found, error)) << error;
    EXPECT_TRUE(found.palette);
    EXPECT_FALSE(found.plane[0]);
    const uint8_t green[3] = {0, 15, 0}, blue[3] = {0, 0, 15}, kept[3] = {0, 0, 12},
                  black[3] = {0, 0, 0};
    EXPECT_EQ(hex(picture->levels[0], 3), hex(green, 3));
    EXPECT_EQ(hex(picture->levels[8], 3), hex(blue, 3));
    EXPECT_EQ(hex(picture->levels[1], 3), hex(kept, 3));
    EXPECT_EQ(hex(picture->levels[2], 3), hex(black, 3)); // words of 0: hue 0, value 0
    const uint8_t zero[32000] = {};
    EXPECT_EQ(std::memcmp(picture->planes[0], zero, 32000), 0) << "a missing plane is zero";
}

TEST_F(PictureFiles, PixelsTakeTheirIndexFromPlanesBRGEWithBitSevenLeftmost) {
    auto picture = std::make_unique<host::PlanePicture>();
    std::memset(picture.get(), 0, sizeof *picture);
    // Pixels 0 to 15 of row 1 have colours 0 to 15.
    const uint8_t row[4][2] = {{0x55, 0x55}, {0x33, 0x33}, {0x0F, 0x0F}, {0x00, 0xFF}};
    for (int p = 0; p < 4; ++p) std::memcpy(&picture->planes[p][80], row[p], 2);
    for (int e = 0; e < 16; ++e) {
        picture->levels[e][0] = static_cast<uint8_t>(e);
        picture->levels[e][1] = static_cast<uint8_t>(15 - e);
        picture->levels[e][2] = static_cast<uint8_t>(e | 0xF0); // only the low four bits show
    }
    std::vector<uint32_t> pixels(640 * 400);
    host::planePixels(*picture, pixels.data());
    std::string expected, actual;
    for (int x = 0; x < 17; ++x) {
        const int e = x < 16 ? x : 0;
        char b[16];
        std::snprintf(b, sizeof b, "%06X ", e * 17 << 16 | (15 - e) * 17 << 8 | e * 17);
        expected += b;
        std::snprintf(b, sizeof b, "%06X ", pixels[640 + x]);
        actual += b;
    }
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(pixels[0], 0x00FF00u) << "row 0 is colour 0";
}

TEST_F(PictureFiles, AFailedWriteLeavesNoFileBehind) {
    fs::create_directory(dir / "PIC.E1"); // the plane file's name is taken by a directory
    auto picture = std::make_unique<host::PlanePicture>();
    std::memset(picture.get(), 0, sizeof *picture);
    std::string error;
    EXPECT_FALSE(host::savePlaneFiles(path("PIC"), picture->planes, picture->levels, error));
    EXPECT_NE(error.find("PIC.E1"), std::string::npos) << error;
    EXPECT_EQ(entries(), std::vector<std::string>{"PIC.E1"});

    EXPECT_FALSE(
        host::savePlaneFiles(path("missing/PIC"), picture->planes, picture->levels, error));
    EXPECT_NE(error.find("missing/PIC.B1"), std::string::npos) << error;
}

#ifdef VILO_PICTURE_TOOL

namespace {

using test::ToolRun;

// Runs vilo-picture with the arguments (already quoted for the shell), bounded in time.
ToolRun runTool(const std::string& arguments, const std::string& errFile) {
    return test::runPictureTool(arguments, errFile);
}

const std::string fixture = std::string(VILO_SOURCE_DIR) + "/tests/fixtures/picture16.png";

// The first rows where two 640 x 400 images differ, as their pixels from the first difference.
std::string firstDifferences(const std::vector<uint32_t>& expected,
                             const std::vector<uint32_t>& actual) {
    std::string text;
    int rows = 0;
    for (int y = 0; y < 400 && rows < 3; ++y) {
        int x = 0;
        while (x < 640 && expected[y * 640 + x] == actual[y * 640 + x]) ++x;
        if (x == 640) continue;
        ++rows;
        char b[64];
        std::snprintf(b, sizeof b, "row %d from x %d:\n  expected", y, x);
        text += b;
        for (int i = x; i < x + 8 && i < 640; ++i) {
            std::snprintf(b, sizeof b, " %06X", expected[y * 640 + i]);
            text += b;
        }
        text += "\n  actual  ";
        for (int i = x; i < x + 8 && i < 640; ++i) {
            std::snprintf(b, sizeof b, " %06X", actual[y * 640 + i]);
            text += b;
        }
        text += "\n";
    }
    return text;
}

std::vector<uint32_t> loadImage(const std::string& file) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    std::string error;
    EXPECT_TRUE(host::loadPng(file, pixels, w, h, error)) << error;
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 400);
    pixels.resize(640 * 400);
    return pixels;
}

} // namespace

// The fixture is 640 x 400 in sixteen colours (black among them) whose channels are level x 17:
// bands, checks, single-pixel patterns and stripes. Importing it changes no pixel.
TEST_F(PictureFiles, ImportingAndExportingASixteenColourPictureKeepsEveryPixel) {
    ToolRun in = runTool("import '" + fixture + "' '" + path("P") + "'", path("err"));
    ASSERT_EQ(in.status, 0) << in.stderrText;
    ToolRun out = runTool("export '" + path("P") + "' '" + path("p.png") + "'", path("err"));
    ASSERT_EQ(out.status, 0) << out.stderrText;
    const std::vector<uint32_t> expected = loadImage(fixture), actual = loadImage(path("p.png"));
    EXPECT_TRUE(expected == actual) << firstDifferences(expected, actual);
}

TEST_F(PictureFiles, FillWithTheBandCropsToRowsAboveTheMessageLine) {
    ToolRun in =
        runTool("import --fill --keep-band '" + fixture + "' '" + path("P") + "'", path("err"));
    ASSERT_EQ(in.status, 0) << in.stderrText;
    ASSERT_EQ(runTool("export '" + path("P") + "' '" + path("p.png") + "'", path("err")).status, 0);
    // 640 x 400 covering 640 x 384: rows 8 to 391 of the image, then the band in black.
    const std::vector<uint32_t> source = loadImage(fixture), actual = loadImage(path("p.png"));
    std::vector<uint32_t> expected(640 * 400, 0);
    std::copy(source.begin() + 8 * 640, source.begin() + 392 * 640, expected.begin());
    EXPECT_TRUE(expected == actual) << firstDifferences(expected, actual);
}

TEST_F(PictureFiles, FitLetterboxesInColourZero) {
    // The whole 640 x 400 fixture fitted above the band keeps its shape: 614 x 384 at x 13, with
    // colour 0 (black) to its left and right and in the band.
    ToolRun in = runTool("import --keep-band '" + fixture + "' '" + path("P") + "'", path("err"));
    ASSERT_EQ(in.status, 0) << in.stderrText;
    auto picture = std::make_unique<host::PlanePicture>();
    host::PlaneFilesFound found;
    std::string error;
    ASSERT_TRUE(host::loadPlaneFiles(path("P"), *picture, found, error)) << error;
    const uint8_t black[3] = {0, 0, 0};
    EXPECT_EQ(hex(picture->levels[0], 3), hex(black, 3));
    std::vector<uint32_t> pixels(640 * 400);
    host::planePixels(*picture, pixels.data());
    for (int y : {0, 200, 383, 384, 399}) {
        EXPECT_EQ(pixels[y * 640 + 0], 0u) << "left border, row " << y;
        EXPECT_EQ(pixels[y * 640 + 12], 0u) << "left border, row " << y;
        EXPECT_EQ(pixels[y * 640 + 627], 0u) << "right border, row " << y;
    }
    EXPECT_EQ(pixels[20 * 640 + 13 + 40], 0xFFFFFFu) << "the image's second band is white";
}

TEST_F(PictureFiles, ExportWithoutAPaletteFileUsesTheDefaultPalette) {
    writeFile(path("P.B1"), std::vector<uint8_t>(32000, 0xFF)); // every pixel colour 1
    writeFile(path("P.G1"), std::vector<uint8_t>(100, 0xFF));   // short: the first 800 pixels 5
    ToolRun out = runTool("export '" + path("P") + "' '" + path("p.png") + "'", path("err"));
    ASSERT_EQ(out.status, 0) << out.stderrText;
    const std::vector<uint32_t> pixels = loadImage(path("p.png"));
    EXPECT_EQ(pixels[0], 0x00CCCCu); // colour 5: (0, 12, 12)
    EXPECT_EQ(pixels[799], 0x00CCCCu);
    EXPECT_EQ(pixels[800], 0x0000CCu); // colour 1: (0, 0, 12)
    EXPECT_EQ(pixels[640 * 400 - 1], 0x0000CCu);
}

TEST_F(PictureFiles, ToolErrorsAreOneLineAndLeaveNothingBehind) {
    writeFile(path("notes.txt"), {'h', 'e', 'l', 'l', 'o', '\n'});
    struct Case {
        std::string arguments;
        int status;
        const char* message;
    } cases[] = {
        {"", 2, "no command"},
        {"frobnicate a b", 2, "unknown command frobnicate"},
        {"import '" + fixture + "'", 2, "import needs IMAGE and BASE"},
        {"import --sideways '" + fixture + "' '" + path("P") + "'", 2, "unknown option --sideways"},
        {"import --fit --fill '" + fixture + "' '" + path("P") + "'", 2, "exclude each other"},
        {"export --fill '" + path("P") + "' '" + path("p.png") + "'", 2, "takes no options"},
        {"import '" + path("absent.png") + "' '" + path("P") + "'", 1, "no such file"},
        {"import '" + path("notes.txt") + "' '" + path("P") + "'", 1, "not an image"},
        {"import '" + fixture + "' '" + path("nowhere/P") + "'", 1, "cannot write"},
        {"export '" + path("P") + "' '" + path("p.png") + "'", 1, "no picture"},
    };
    for (const Case& c : cases) {
        ToolRun run = runTool(c.arguments, path("err"));
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.stderrText;
        EXPECT_NE(run.stderrText.find(c.message), std::string::npos) << c.arguments << "\n"
                                                                     << run.stderrText;
        EXPECT_EQ(std::count(run.stderrText.begin(), run.stderrText.end(), '\n'), 1)
            << c.arguments << "\n"
            << run.stderrText;
        EXPECT_EQ(entries(), (std::vector<std::string>{"err", "notes.txt"})) << c.arguments;
    }
}

#endif
