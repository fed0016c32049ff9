// The --record GIF: pictures given at retrace numbers are read back with giflib and checked for
// their frames, delays, changed rectangles, colour tables and pixels; the option; the temporary
// file; and one run of the headless runner that records what it presents.
#include "host/run/gif_recorder.h"
#include "host/run/headless_host.h"
#include "host/run/options.h"
#include "pc98/dos_crt.h"
#include "pc98/machine.h"
#include "pc98/pc98.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int width = pc98::screenWidth;
constexpr int height = pc98::screenHeight;

using Picture = std::unique_ptr<pc98::ScreenImage>;

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    int delay = 0;
    int disposal = 0;
    int transparent = NO_TRANSPARENT_COLOR;
    bool localTable = false;
    std::vector<uint32_t> colours; // the table the frame uses
    std::vector<uint8_t> indices;
};

struct Gif {
    int width = 0, height = 0;
    bool loops = false; // an application extension (NETSCAPE2.0) asks for looping
    std::vector<GifFrame> frames;
};

std::vector<uint32_t> tableColours(const ColorMapObject* map) {
    std::vector<uint32_t> colours;
    for (int i = 0; map && i < map->ColorCount; ++i)
        colours.push_back(static_cast<uint32_t>(map->Colors[i].Red) << 16 |
                          static_cast<uint32_t>(map->Colors[i].Green) << 8 | map->Colors[i].Blue);
    return colours;
}

::testing::AssertionResult readGif(const std::string& path, Gif& gif) {
    int error = 0;
    GifFileType* file = DGifOpenFileName(path.c_str(), &error);
    if (!file) return ::testing::AssertionFailure() << path << ": " << GifErrorString(error);
    if (DGifSlurp(file) == GIF_ERROR) {
        std::string message = GifErrorString(file->Error);
        DGifCloseFile(file, &error);
        return ::testing::AssertionFailure() << path << ": " << message;
    }
    gif.width = file->SWidth;
    gif.height = file->SHeight;
    for (int i = 0; i < file->ImageCount; ++i) {
        const SavedImage& image = file->SavedImages[i];
        GifFrame frame;
        frame.left = image.ImageDesc.Left;
        frame.top = image.ImageDesc.Top;
        frame.width = image.ImageDesc.Width;
        frame.height = image.ImageDesc.Height;
        frame.localTable = image.ImageDesc.ColorMap != nullptr;
        frame.colours = tableColours(frame.localTable ? image.ImageDesc.ColorMap : file->SColorMap);
        frame.indices.assign(image.RasterBits, image.RasterBits + frame.width * frame.height);
        GraphicsControlBlock control;
        if (DGifSavedExtensionToGCB(file, i, &control) == GIF_OK) {
            frame.delay = control.DelayTime;
            frame.disposal = control.DisposalMode;
            frame.transparent = control.TransparentColor;
        }
        for (int e = 0; e < image.ExtensionBlockCount; ++e)
            if (image.ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE) gif.loops = true;
        gif.frames.push_back(std::move(frame));
    }
    DGifCloseFile(file, &error);
    return ::testing::AssertionSuccess();
}

// What a viewer shows after frames 0..last: each frame's opaque pixels over the ones before.
std::vector<uint32_t> shownAfter(const Gif& gif, size_t last) {
    std::vector<uint32_t> screen(static_cast<size_t>(width) * height, 0);
    for (size_t f = 0; f <= last && f < gif.frames.size(); ++f) {
        const GifFrame& frame = gif.frames[f];
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const int index = frame.indices[y * frame.width + x];
                if (index != frame.transparent)
                    screen[(frame.top + y) * width + frame.left + x] = frame.colours[index];
            }
    }
    return screen;
}

std::string hexRow(const uint32_t* pixels, int count) {
    std::string out;
    char text[8];
    for (int i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, " %06X", pixels[i]);
        out += text;
    }
    return out;
}

// Equal pictures; otherwise the first differing pixel and eight pixels of its row from there.
::testing::AssertionResult samePicture(const uint32_t* expected, const uint32_t* actual) {
    for (int i = 0; i < width * height; ++i) {
        if (expected[i] == actual[i]) continue;
        const int x = i % width;
        const int n = std::min(8, width - x);
        return ::testing::AssertionFailure()
               << "first difference at (" << x << ", " << i / width << ")\n  expected"
               << hexRow(expected + i, n) << "\n  actual  " << hexRow(actual + i, n);
    }
    return ::testing::AssertionSuccess();
}

Picture blank(uint32_t colour) {
    auto picture = std::make_unique<pc98::ScreenImage>();
    std::fill(std::begin(picture->pixels), std::end(picture->pixels), colour);
    return picture;
}

void fillRect(pc98::ScreenImage& picture, int left, int top, int w, int h, uint32_t colour) {
    for (int y = top; y < top + h; ++y)
        for (int x = left; x < left + w; ++x) picture.pixels[y * width + x] = colour;
}

// Picture number n of a growth: a dark blue screen with n blocks in the palette's colours.
Picture growth(int n) {
    static const uint32_t colours[] = {0xFF5555, 0x55FF55, 0x5555FF, 0xFFFF55,
                                       0xFF55FF, 0x55FFFF, 0xFFFFFF, 0x888888};
    Picture picture = blank(0x000033);
    for (int i = 0; i < n; ++i)
        fillRect(*picture, 30 + 70 * i, 20 + 40 * i, 50, 30, colours[i % 8]);
    return picture;
}

int delaySum(const Gif& gif) {
    int sum = 0;
    for (const GifFrame& frame : gif.frames) sum += frame.delay;
    return sum;
}

std::vector<int> delays(const Gif& gif) {
    std::vector<int> out;
    for (const GifFrame& frame : gif.frames) out.push_back(frame.delay);
    return out;
}

// A fresh folder for each test's files.
class GifRecorderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/vilo-gif-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        path_ = dir_ + "/run.gif";
    }
    void TearDown() override {
        for (const std::string& f : files()) std::remove((dir_ + "/" + f).c_str());
        rmdir(dir_.c_str());
    }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir_.c_str())) {
            while (dirent* e = readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
    // Records pictures at retraces and finishes at `end`; the GIF read back.
    void record(const std::vector<std::pair<uint64_t, const pc98::ScreenImage*>>& frames,
                uint64_t end, Gif& gif) {
        host::GifRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.open(path_, error)) << error;
        for (const auto& [retrace, picture] : frames) recorder.addFrame(*picture, retrace);
        ASSERT_TRUE(recorder.finish(end, error)) << error;
        ASSERT_TRUE(readGif(path_, gif));
        ASSERT_EQ(gif.width, width);
        ASSERT_EQ(gif.height, height);
    }

    std::string dir_;
    std::string path_;
};

TEST_F(GifRecorderTest, FramesAndDelaysFollowTheRetracesAndTheTotalStaysRight) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint64_t, int>> frames; // retrace, growth picture
        uint64_t end;
        std::vector<int> delays;
        std::vector<int> shown; // the growth picture on screen after each GIF frame
    } cases[] = {
        // Retraces start at 0, 2, 4, 5, 7, 9, 11, 12, 14 hundredths: the pictures of 4..5 and
        // 11..12 are too short, and the ones after them start in their place.
        {"a new picture every retrace",
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}},
         8,
         {2, 2, 3, 2, 2, 3},
         {1, 2, 4, 5, 6, 8}},
        {"identical pictures merge",
         {{10, 1}, {15, 1}, {20, 2}, {22, 2}, {23, 2}},
         30,
         {18, 17},
         {1, 2}},
        {"a picture at the retrace of the one before replaces it",
         {{3, 1}, {3, 2}, {4, 3}},
         5,
         {2, 2},
         {2, 3}},
        {"an earlier picture comes back", {{0, 1}, {5, 2}, {10, 1}}, 15, {9, 9, 9}, {1, 2, 1}},
        {"the last picture lasts at least a retrace", {{0, 1}, {5, 2}}, 5, {9, 2}, {1, 2}},
        {"a short picture that is undone leaves an empty frame",
         {{0, 1}, {2, 2}, {3, 1}},
         8,
         {4, 10},
         {1, 1}},
        {"a stay past the longest delay goes on in an empty frame",
         {{0, 1}, {40000, 2}},
         40001,
         {65535, 5347, 2},
         {1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Picture> pictures;
        std::vector<std::pair<uint64_t, const pc98::ScreenImage*>> frames;
        for (const auto& [retrace, n] : c.frames) {
            pictures.push_back(growth(n));
            frames.emplace_back(retrace, pictures.back().get());
        }
        Gif gif;
        record(frames, c.end, gif);
        ASSERT_EQ(delays(gif), c.delays);
        const uint64_t last = c.frames.back().first;
        EXPECT_EQ(delaySum(gif),
                  host::retraceHundredths(std::max(c.end, last + 1) - c.frames.front().first));
        EXPECT_FALSE(gif.loops);
        for (size_t f = 0; f < gif.frames.size(); ++f) {
            SCOPED_TRACE("GIF frame " + std::to_string(f));
            EXPECT_EQ(gif.frames[f].disposal, DISPOSE_DO_NOT);
            EXPECT_TRUE(samePicture(growth(c.shown[f])->pixels, shownAfter(gif, f).data()));
        }
    }
}

TEST(GifTiming, HundredthsRoundTheRunningTimeAt56Point43Hertz) {
    // 3386 retraces are 6001 hundredths at 56.42 Hz; the machine's 440 lines at 24.83 kHz make
    // them 6000.
    const std::pair<uint64_t, int64_t> cases[] = {
        {0, 0}, {1, 2}, {3, 5}, {7, 12}, {56, 99}, {564, 999}, {3386, 6000}, {203154, 359999},
    };
    for (const auto& [retraces, hundredths] : cases)
        EXPECT_EQ(host::retraceHundredths(retraces), hundredths) << retraces << " retraces";
}

TEST_F(GifRecorderTest, LaterFramesCoverOnlyTheChangedRectangle) {
    Picture a = blank(0x000000);
    Picture b = blank(0x000000);
    b->pixels[50 * width + 100] = 0xFFFFFF;
    b->pixels[120 * width + 300] = 0xFFFFFF;
    Picture c = blank(0x000000);
    *c = *b;
    c->pixels[399 * width + 639] = 0xFFFFFF;
    Gif gif;
    record({{0, a.get()}, {10, b.get()}, {20, c.get()}}, 30, gif);
    ASSERT_EQ(gif.frames.size(), 3u);
    const int rects[3][4] = {{0, 0, 640, 400}, {100, 50, 201, 71}, {639, 399, 1, 1}};
    const int opaque[3] = {640 * 400, 2, 1};
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE("GIF frame " + std::to_string(f));
        const GifFrame& frame = gif.frames[f];
        EXPECT_EQ((std::vector<int>{frame.left, frame.top, frame.width, frame.height}),
                  (std::vector<int>(rects[f], rects[f] + 4)));
        int count = 0;
        for (uint8_t index : frame.indices) count += index != frame.transparent;
        EXPECT_EQ(count, opaque[f]) << "pixels drawn by the frame";
    }
    EXPECT_EQ(gif.frames[0].transparent, NO_TRANSPARENT_COLOR);
    EXPECT_TRUE(samePicture(c->pixels, shownAfter(gif, 2).data()));
}

TEST_F(GifRecorderTest, ColoursComeFromEachPictureAndAPaletteChangeShows) {
    // 16 graphics colours in bands, the 8 text colours and the pointer's black and white in a
    // strip: 26 colours, a table of 32 with the transparent slot.
    Picture first = blank(0x000000);
    for (int band = 0; band < 16; ++band)
        fillRect(*first, band * 40, 0, 40, 300, static_cast<uint32_t>(band) * 0x111111);
    static const uint32_t text[8] = {0x000000, 0x0000FF, 0xFF0000, 0xFF00FF,
                                     0x00FF00, 0x00FFFF, 0xFFFF00, 0xFFFFFF};
    for (int i = 0; i < 8; ++i) fillRect(*first, i * 8, 300, 8, 16, text[i]);
    fillRect(*first, 100, 350, 16, 16, 0x010101);
    fillRect(*first, 116, 350, 16, 16, 0xFEFEFE);
    // The palette entry of band 3 changes to a colour seen nowhere before.
    Picture changed = blank(0);
    *changed = *first;
    fillRect(*changed, 120, 0, 40, 300, 0x3377BB);
    // Band 5 takes the colour of band 6: a colour the global table has.
    Picture reused = blank(0);
    *reused = *changed;
    fillRect(*reused, 200, 0, 40, 300, 0x666666);
    Gif gif;
    record({{0, first.get()}, {6, changed.get()}, {12, reused.get()}}, 18, gif);
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_FALSE(gif.frames[0].localTable);
    EXPECT_EQ(gif.frames[0].colours.size(), 32u);
    EXPECT_TRUE(samePicture(first->pixels, shownAfter(gif, 0).data()));
    EXPECT_TRUE(gif.frames[1].localTable) << "a colour the global table lacks";
    EXPECT_TRUE(samePicture(changed->pixels, shownAfter(gif, 1).data()));
    EXPECT_FALSE(gif.frames[2].localTable) << "only colours of the global table";
    EXPECT_TRUE(samePicture(reused->pixels, shownAfter(gif, 2).data()));
}

TEST_F(GifRecorderTest, ColoursPastATablesRoomTakeTheNearestOne) {
    // 255 blues fill the table; full blue and full red come after them.
    Picture picture = blank(0);
    for (int i = 0; i < 255; ++i) picture->pixels[i] = static_cast<uint32_t>(i);
    picture->pixels[300] = 0x0000FF;
    picture->pixels[301] = 0xFF0000;
    Gif gif;
    record({{0, picture.get()}}, 1, gif);
    ASSERT_EQ(gif.frames.size(), 1u);
    std::vector<uint32_t> shown = shownAfter(gif, 0);
    EXPECT_EQ(hexRow(shown.data() + 250, 5), hexRow(picture->pixels + 250, 5));
    EXPECT_EQ(hexRow(shown.data() + 300, 2), " 0000FE 000000");
}

TEST_F(GifRecorderTest, TheFinalNameAppearsOnlyWhenTheRecordingIsFinished) {
    Picture picture = growth(1);
    {
        host::GifRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.open(path_, error)) << error;
        recorder.addFrame(*picture, 1);
        ASSERT_EQ(files().size(), 1u);
        EXPECT_NE(files()[0], "run.gif") << "the temporary file";
        EXPECT_EQ(files()[0].rfind(".run.gif.", 0), 0u) << files()[0];
    }
    EXPECT_TRUE(files().empty()) << "an unfinished recording leaves nothing";

    host::GifRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(path_, error)) << error;
    recorder.addFrame(*picture, 1);
    ASSERT_TRUE(recorder.finish(2, error)) << error;
    EXPECT_EQ(files(), std::vector<std::string>{"run.gif"});

    host::GifRecorder empty;
    ASSERT_TRUE(empty.open(dir_ + "/empty.gif", error)) << error;
    EXPECT_FALSE(empty.finish(2, error));
    EXPECT_EQ(error, "cannot write " + dir_ + "/empty.gif: no frame was shown");
    EXPECT_EQ(files(), std::vector<std::string>{"run.gif"});

    host::GifRecorder nowhere;
    EXPECT_FALSE(nowhere.open(dir_ + "/missing/run.gif", error));
    EXPECT_EQ(error, "cannot write " + dir_ + "/missing/run.gif: No such file or directory");
}

TEST(GifRecordOption, NeedsAGifName) {
    const struct {
        const char* value;
        const char* error; // empty: accepted
    } cases[] = {
        {"run.gif", ""},
        {"out/RUN.GIF", ""},
        {"run.png", "--record needs a file name ending in .gif: run.png"},
        {".gif", "--record needs a file name ending in .gif: .gif"},
        {"", "option --record needs a file name"},
    };
    for (const auto& c : cases) {
        std::string arg = std::string("--record=") + c.value;
        char name[] = "vilo";
        char* argv[] = {name, arg.data()};
        host::Options options;
        std::string error;
        const bool ok = host::parseOptions(2, argv, options, error);
        EXPECT_EQ(error, c.error) << c.value;
        EXPECT_EQ(ok, *c.error == 0) << c.value;
        if (ok) {
            EXPECT_EQ(options.recordPath, c.value);
        }
    }
}

// The headless runner, in a child process because the end of a run ends the process.
class GifRecordingDeathTest : public GifRecorderTest {};

// Waits for `n` retraces as a program does, polling the GDC's retrace flag (port 60h, bit 5); the
// polls present the frames.
void passRetraces(int n) {
    for (int i = 0; i < n; ++i) {
        while (!(pc98::inPort(0x60) & 0x20)) {
        }
        while (pc98::inPort(0x60) & 0x20) {
        }
    }
}

void dumpScreen(const std::string& path) {
    auto image = std::make_unique<pc98::ScreenImage>();
    pc98::composeScreen(*image, pc98::framePhases(pc98::retraceCount()));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image->pixels), sizeof image->pixels);
}

// Bands of the 16 colours with text over them; then palette entry 1 changes. The screen as
// presented before and after the change is dumped beside the GIF.
void recordRun(const std::string& gif, const std::string& before, const std::string& after) {
    host::Options options;
    options.headless = true;
    options.recordPath = gif;
    std::unique_ptr<host::RunHost> runner = host::makeHeadless(options);
    std::string error;
    if (!runner->openFiles(error)) std::exit(3);
    if (!pc98::powerOn(runner->machineConfig(), *runner, error)) std::exit(3);
    for (int y = 0; y < 400; ++y)
        for (int band = 0; band < 16; ++band)
            for (int p = 0; p < 4; ++p)
                pc98::pokeByte(static_cast<uint16_t>(p == 3 ? 0xE000 : 0xA800 + p * 0x800),
                               static_cast<uint16_t>(y * 80 + band * 5),
                               (band >> p) & 1 ? 0xFF : 0x00);
    pc98::outPort(0xA2, 0x0D);
    pc98::conPrintf("\x1b[>5h\x1b[2Jrecorded text\n");
    passRetraces(3);
    dumpScreen(before);
    pc98::outPort(0xA8, 1);
    pc98::outPort(0xAA, 9);  // green
    pc98::outPort(0xAC, 15); // red
    pc98::outPort(0xAE, 2);  // blue
    passRetraces(3);
    dumpScreen(after);
    runner->terminate(0);
}

std::vector<uint32_t> readDump(const std::string& path) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    std::ifstream(path, std::ios::binary)
        .read(reinterpret_cast<char*>(pixels.data()),
              static_cast<std::streamsize>(pixels.size() * sizeof(uint32_t)));
    return pixels;
}

TEST_F(GifRecordingDeathTest, TheHeadlessRunnerRecordsThePresentedScreen) {
    const std::string before = dir_ + "/before.raw";
    const std::string after = dir_ + "/after.raw";
    EXPECT_EXIT(recordRun(path_, before, after), ::testing::ExitedWithCode(0), "");
    const std::vector<uint32_t> expectedBefore = readDump(before);
    const std::vector<uint32_t> expectedAfter = readDump(after);
    // Band 1 at (45, 300): the text is on rows 0..15 and nowhere near it.
    ASSERT_NE(expectedBefore[300 * width + 45], expectedAfter[300 * width + 45]);
    EXPECT_EQ(expectedAfter[300 * width + 45], 0xFF9922u);
    Gif gif;
    ASSERT_TRUE(readGif(path_, gif));
    ASSERT_GE(gif.frames.size(), 2u);
    // Some frame shows the screen before the change; the last shows it after.
    bool beforeShown = false;
    for (size_t f = 0; f + 1 < gif.frames.size() && !beforeShown; ++f)
        beforeShown = shownAfter(gif, f) == expectedBefore;
    EXPECT_TRUE(beforeShown);
    EXPECT_TRUE(samePicture(expectedAfter.data(), shownAfter(gif, gif.frames.size() - 1).data()));
    EXPECT_EQ(files().size(), 3u) << "the GIF and the two dumps, no temporary file";
}

TEST_F(GifRecordingDeathTest, AGifThatCannotBeCreatedStopsTheRunBeforeItStarts) {
    host::Options options;
    options.headless = true;
    options.recordPath = dir_ + "/missing/run.gif";
    std::string error;
    EXPECT_FALSE(host::makeHeadless(options)->openFiles(error));
    EXPECT_EQ(error, "cannot write " + dir_ + "/missing/run.gif: No such file or directory");
}

} // namespace
