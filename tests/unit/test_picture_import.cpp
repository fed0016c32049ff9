// vilo-picture import run as the built tool on images of our own: sizes refused before decoding,
// damaged PNGs, CMYK JPEGs, EXIF orientation, transparency, the 4:3 display shape and the gravity.
#include "picture_tool_run.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#ifdef VILO_PICTURE_TOOL

namespace {

namespace fs = std::filesystem;

class PictureImport : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return dir.path() + "/" + name; }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path()))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Imports `image` into BASE P with the options and returns the picture's pixels.
    std::vector<uint32_t> imported(const std::string& image, const std::string& options = "") {
        const test::ToolRun run = test::runPictureTool(
            "import " + options + " '" + path(image) + "' '" + path("P") + "'", path("err"));
        EXPECT_EQ(run.status, 0) << run.stderrText;
        if (run.status != 0) return std::vector<uint32_t>(640 * 400, 0xDEAD);
        return test::picturePixels(path("P"));
    }

    test::TempDir dir;
};

uint32_t crc32(const std::vector<uint8_t>& bytes) {
    uint32_t crc = 0xFFFFFFFF;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

void putWord(std::vector<uint8_t>& bytes, uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(word >> shift));
}

// A PNG chunk: its length (the real one unless `claimed` is given), type, data and CRC.
void putChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data,
              int64_t claimed = -1) {
    putWord(png, static_cast<uint32_t>(claimed < 0 ? static_cast<int64_t>(data.size()) : claimed));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    png.insert(png.end(), typed.begin(), typed.end());
    putWord(png, crc32(typed));
}

// A PNG whose header states `width` x `height` RGB pixels, followed by one small IDAT chunk (not
// enough for that size) and IEND; a chunk claiming `claimed` bytes before it when given.
std::vector<uint8_t> pngStating(uint32_t width, uint32_t height, int64_t claimed = -1) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putWord(header, width);
    putWord(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    putChunk(png, "IHDR", header);
    if (claimed >= 0) putChunk(png, "tEXt", std::vector<uint8_t>(100, 'a'), claimed);
    // zlib's stored block of one filter byte and one black pixel.
    putChunk(png, "IDAT",
             {0x78, 0x01, 0x01, 0x04, 0x00, 0xFB, 0xFF, 0, 0, 0, 0, 0x00, 0x04, 0x00, 0x01});
    putChunk(png, "IEND", {});
    return png;
}

std::vector<uint8_t> text(const std::string& t) {
    return {t.begin(), t.end()};
}

// An uncompressed true-colour TGA header stating `width` x `height`, with a few pixels.
std::vector<uint8_t> tgaStating(uint16_t width, uint16_t height) {
    std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    tga.insert(tga.end(), {static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                           static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8), 24, 0});
    tga.resize(tga.size() + 30, 0);
    return tga;
}

const std::vector<uint8_t> red = {255, 0, 0}, green = {0, 255, 0}, blue = {0, 0, 255},
                           white = {255, 255, 255};

TEST_F(PictureImport, ImagesOfSizeZeroOrTooManyPixelsOrDamagedChunksAreRefused) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"wide0.png", pngStating(0, 4), "width is zero"},
        {"tall0.png", pngStating(4, 0), "height is zero"},
        // 30000 x 30000 would take 2.7 GB; the header is all there is.
        {"huge.png", pngStating(30000, 30000), "30000 x 30000 pixels, more than the 100 million"},
        {"over.png", pngStating(10000, 10001), "10000 x 10001 pixels, more than the 100 million"},
        // A text chunk claiming almost 2 GiB in a file of a few hundred bytes.
        {"chunk.png", pngStating(1, 1, 0x7FFFFFF0), "a chunk of 2147483632 bytes at byte 33"},
        // Formats whose loaders libvips does not fuzz are not read at all.
        {"huge.xpm",
         text("/* XPM */\nstatic char *x[] = {\n\"30000 30000 1 1\",\n\"a c #000\",\n};\n"),
         "not an image that can be read"},
        {"huge.tga", tgaStating(30000, 30000), "not an image that can be read"},
    };
    for (const Case& c : cases) {
        test::putFile(path(c.name), c.bytes);
        const test::ToolRun run =
            test::runPictureTool("import '" + path(c.name) + "' '" + path("P") + "'", path("err"));
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.stderrText;
        EXPECT_NE(run.stderrText.find(c.message), std::string::npos) << c.name << "\n"
                                                                     << run.stderrText;
        EXPECT_EQ(std::count(run.stderrText.begin(), run.stderrText.end(), '\n'), 1)
            << c.name << "\n"
            << run.stderrText;
        fs::remove(path(c.name));
        EXPECT_EQ(entries(), std::vector<std::string>{"err"}) << c.name;
    }
    // The same small PNG with a size that fits is read.
    test::putFile(path("one.png"), pngStating(1, 1));
    imported("one.png");
}

TEST_F(PictureImport, ACmykJpegKeepsItsColours) {
    // A warm red and a sky blue, saved as CMYK through libvips' CMYK profile.
    test::Pixels pixels = test::solidPixels(64, 40, {200, 30, 40});
    for (int y = 0; y < 40; ++y)
        for (int x = 32; x < 64; ++x) test::paint(pixels, x, y, {60, 140, 220});
    test::saveImage(path("cmyk.jpg"), pixels, 0, test::Saved::Cmyk);
    const std::vector<uint32_t> picture = imported("cmyk.jpg", "--fill");
    // Each channel within 2 of its level (x 17): far from the inverted colours.
    struct Probe {
        int x, y;
        int r, g, b;
    } probes[] = {{100, 200, 200, 30, 40}, {540, 200, 60, 140, 220}};
    for (const Probe& p : probes) {
        const uint32_t c = picture[p.y * 640 + p.x];
        const int r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
        EXPECT_LE(std::abs(r - p.r), 34) << std::hex << c;
        EXPECT_LE(std::abs(g - p.g), 34) << std::hex << c;
        EXPECT_LE(std::abs(b - p.b), 34) << std::hex << c;
    }
}

TEST_F(PictureImport, AnExifOrientationTurnsThePhotoUpright) {
    // Stored 80 x 40, red left and blue right; orientation 6 shows it turned a quarter clockwise:
    // 40 x 80, red above blue, fitted as 200 x 400 in the middle of the screen.
    test::Pixels pixels = test::solidPixels(80, 40, red);
    for (int y = 0; y < 40; ++y)
        for (int x = 40; x < 80; ++x) test::paint(pixels, x, y, blue);
    test::saveImage(path("turned.jpg"), pixels, 6);
    const std::vector<uint32_t> picture = imported("turned.jpg");
    auto at = [&](int x, int y) { return picture[y * 640 + x]; };
    EXPECT_EQ(at(100, 200), 0u) << "beside the upright picture is the border";
    EXPECT_EQ(at(540, 200), 0u);
    for (int x : {240, 320, 400}) {
        EXPECT_GT(at(x, 50) >> 16 & 255, 200u) << "red at the top, x " << x;
        EXPECT_GT(at(x, 350) & 255, 200u) << "blue at the bottom, x " << x;
    }
}

TEST_F(PictureImport, TransparentPartsComeOutBlack) {
    // White: the left half fully transparent, the right half opaque.
    test::Pixels pixels = test::solidPixels(64, 40, {255, 255, 255, 255});
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 32; ++x) test::paint(pixels, x, y, {255, 255, 255, 0});
    test::saveImage(path("alpha.png"), pixels);
    const std::vector<uint32_t> picture = imported("alpha.png", "--fill");
    for (int y : {0, 200, 399}) {
        EXPECT_EQ(picture[y * 640 + 10], 0x000000u) << "row " << y;
        EXPECT_EQ(picture[y * 640 + 630], 0xFFFFFFu) << "row " << y;
    }
}

// A picture's white columns and rows: where the white square shows.
struct Extent {
    int left = 640, right = -1, top = 400, bottom = -1;
};
Extent whiteExtent(const std::vector<uint32_t>& picture) {
    Extent e;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x)
            if (picture[y * 640 + x] == 0xFFFFFFu) {
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
            }
    return e;
}

TEST_F(PictureImport, AspectFourThreeKeepsASquareSquareOnTheStretchedDisplay) {
    // A white square: shown at 4:3, where pixels are 1.2 times as tall as wide, it stays square
    // only as 480 x 400 screen pixels; with square pixels it is 400 x 400.
    test::saveImage(path("square.png"), test::solidPixels(300, 300, white));
    struct Case {
        const char* options;
        int left, right;
    } cases[] = {{"", 120, 519},
                 {"--aspect square", 120, 519},
                 {"--aspect 4:3", 80, 559},
                 {"--aspect=4:3", 80, 559}};
    for (const Case& c : cases) {
        const Extent e = whiteExtent(imported("square.png", c.options));
        EXPECT_EQ(e.left, c.left) << c.options;
        EXPECT_EQ(e.right, c.right) << c.options;
        EXPECT_EQ(e.top, 0) << c.options;
        EXPECT_EQ(e.bottom, 399) << c.options;
    }
}

TEST_F(PictureImport, GravityChoosesWhatFillKeepsAndWhereFitPuts) {
    // A portrait in three bands (red, green, blue from the top) and a landscape in three columns
    // (red, green, blue from the left). --fill keeps a band's worth of either.
    test::Pixels portrait = test::solidPixels(100, 300, red);
    test::Pixels landscape = test::solidPixels(600, 100, red);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 100; ++x)
            test::paint(portrait, x, y, y < 100 ? red : y < 200 ? green : blue);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 600; ++x)
            test::paint(landscape, x, y, x < 200 ? red : x < 400 ? green : blue);
    test::saveImage(path("portrait.png"), portrait);
    test::saveImage(path("landscape.png"), landscape);
    struct Case {
        const char* image;
        const char* options;
        uint32_t colour; // everywhere on the screen
    } cases[] = {
        {"portrait.png", "--fill", 0x00FF00},
        {"portrait.png", "--fill --gravity center", 0x00FF00},
        {"portrait.png", "--fill --gravity top", 0xFF0000},
        {"portrait.png", "--fill --gravity=bottom", 0x0000FF},
        {"landscape.png", "--fill", 0x00FF00},
        {"landscape.png", "--fill --gravity left", 0xFF0000},
        {"landscape.png", "--fill --gravity right", 0x0000FF},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> picture = imported(c.image, c.options);
        for (int y : {0, 200, 399})
            for (int x : {0, 320, 639})
                EXPECT_EQ(picture[y * 640 + x], c.colour)
                    << c.image << " " << c.options << " at " << x << ", " << y;
    }
    // --fit with a gravity puts the whole portrait (134 x 400) against that side.
    test::saveImage(path("white.png"), test::solidPixels(100, 300, white));
    struct Side {
        const char* gravity;
        int left, right;
    } sides[] = {{"left", 0, 132}, {"center", 253, 385}, {"right", 507, 639}};
    for (const Side& s : sides) {
        const Extent e = whiteExtent(imported("white.png", std::string("--gravity ") + s.gravity));
        EXPECT_EQ(e.left, s.left) << s.gravity;
        EXPECT_EQ(e.right, s.right) << s.gravity;
    }
}

TEST_F(PictureImport, BadGravityOrAspectIsAUsageError) {
    test::saveImage(path("white.png"), test::solidPixels(8, 8, white));
    const char* options[] = {"--gravity middle", "--aspect 5:4", "--gravity", "--fit=yes"};
    for (const char* o : options) {
        const test::ToolRun run = test::runPictureTool(
            std::string("import ") + o + " '" + path("white.png") + "' '" + path("P") + "'",
            path("err"));
        EXPECT_EQ(run.status, 2) << o << "\n" << run.stderrText;
        EXPECT_EQ(std::count(run.stderrText.begin(), run.stderrText.end(), '\n'), 1) << o;
        EXPECT_EQ(entries(), (std::vector<std::string>{"err", "white.png"})) << o;
    }
}

TEST_F(PictureImport, ABaseThatNamesAFolderIsRefused) {
    // Its files would be hidden names in the folder (pics/.B1) that no picture name can load.
    test::saveImage(path("white.png"), test::solidPixels(8, 8, white));
    fs::create_directory(path("pics"));
    for (const char* base : {"pics/", "pics/.", "pics/..", "."}) {
        const test::ToolRun run = test::runPictureTool(
            "import '" + path("white.png") + "' '" + path(base) + "'", path("err"));
        EXPECT_EQ(run.status, 2) << base << "\n" << run.stderrText;
        EXPECT_EQ(run.stderrText,
                  "vilo-picture: BASE needs a file name, not a folder: " + path(base) + "\n");
        EXPECT_TRUE(fs::is_empty(path("pics"))) << base;
        EXPECT_EQ(entries(), (std::vector<std::string>{"err", "pics", "white.png"})) << base;
    }
}

} // namespace

#endif
