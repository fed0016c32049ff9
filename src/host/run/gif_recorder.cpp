// The --record GIF. Pictures timed in retraces are turned into GIF frames with delays in
// hundredths. Each frame is only the rectangle that changed. giflib writes them through an
// OutputFile that is put in place at the end.
#include "host/run/gif_recorder.h"

#include "common/output_file.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace host {
namespace {

constexpr int width = pc98::screenWidth;
constexpr int height = pc98::screenHeight;
// In the indices of a rectangle: a pixel that has not changed (shown transparent).
constexpr uint8_t unchangedMark = 255;
// A frame's own colours: at most 255. So the transparent slot fits in 256.
constexpr int maxColours = 255;

int findColour(const uint32_t* colours, int count, uint32_t colour) {
    for (int i = 0; i < count; ++i)
        if (colours[i] == colour) return i;
    return -1;
}

int channelDistance(uint32_t a, uint32_t b, int shift) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    return d * d;
}

// The nearest of `count` colours, for a picture with more colours than a table holds.
int nearestColour(const uint32_t* colours, int count, uint32_t colour) {
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < count; ++i) {
        const int d = channelDistance(colours[i], colour, 16) +
                      channelDistance(colours[i], colour, 8) +
                      channelDistance(colours[i], colour, 0);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// A GIF colour table for `count` colours and the transparent slot after them.
ColorMapObject* makeColourMap(const uint32_t* colours, int count) {
    int size = 2;
    while (size < count + 1) size *= 2;
    GifColorType entries[256] = {};
    for (int i = 0; i < count; ++i) {
        entries[i].Red = static_cast<GifByteType>(colours[i] >> 16);
        entries[i].Green = static_cast<GifByteType>(colours[i] >> 8);
        entries[i].Blue = static_cast<GifByteType>(colours[i]);
    }
    return GifMakeMapObject(size, entries);
}

const uint32_t* row(const pc98::ScreenImage& image, int y) {
    return image.pixels + y * width;
}

bool rowsEqual(const pc98::ScreenImage& a, const pc98::ScreenImage& b, int y) {
    return std::memcmp(row(a, y), row(b, y), width * sizeof(uint32_t)) == 0;
}

// The bounding rectangle of the pixels in which two pictures differ. False when they are equal.
bool changedRect(const pc98::ScreenImage& a, const pc98::ScreenImage& b, int& left, int& top,
                 int& right, int& bottom) {
    top = 0;
    while (top < height && rowsEqual(a, b, top)) ++top;
    if (top == height) return false;
    bottom = height - 1;
    while (rowsEqual(a, b, bottom)) --bottom;
    left = width;
    right = -1;
    for (int y = top; y <= bottom; ++y) {
        const uint32_t* pa = row(a, y);
        const uint32_t* pb = row(b, y);
        int x = 0;
        while (x < left && pa[x] == pb[x]) ++x;
        left = std::min(left, x);
        x = width - 1;
        while (x > right && pa[x] == pb[x]) --x;
        right = std::max(right, x);
    }
    return true;
}

} // namespace

int64_t retraceHundredths(uint64_t retraces) {
    return std::llround(static_cast<double>(retraces) * 100.0 / pc98::frameRate);
}

// giflib's output: the bytes go to the OutputFile, whose commit finds any write error.
static int writeGifBytes(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* file = static_cast<OutputFile*>(gif->UserData);
    return file->write(bytes, static_cast<size_t>(count)) ? count : 0;
}

GifRecorder::GifRecorder()
    : file_(std::make_unique<OutputFile>()), pending_(std::make_unique<pc98::ScreenImage>()),
      canvas_(std::make_unique<pc98::ScreenImage>()) {}

GifRecorder::~GifRecorder() {
    abandon();
}

void GifRecorder::abandon() {
    if (!gif_) return;
    int error = 0;
    EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    file_->discard();
}

bool GifRecorder::open(const std::string& path, std::string& error, bool loop) {
    abandon();
    path_ = path;
    loop_ = loop;
    if (!file_->open(path, error)) return false;
    int gifError = 0;
    gif_ = EGifOpen(file_.get(), writeGifBytes, &gifError);
    if (!gif_) {
        file_->discard();
        error = "cannot write " + path + ": " + GifErrorString(gifError);
        return false;
    }
    failure_.clear();
    havePending_ = false;
    screenWritten_ = false;
    framesWritten_ = 0;
    return true;
}

void GifRecorder::fail(const std::string& what) {
    if (failure_.empty()) failure_ = what;
}

void GifRecorder::addFrame(const pc98::ScreenImage& image, uint64_t retrace) {
    if (!gif_ || !failure_.empty()) return;
    if (!havePending_) {
        *pending_ = image;
        havePending_ = true;
        firstRetrace_ = lastRetrace_ = retrace;
        pendingStart_ = 0;
        return;
    }
    retrace = std::max(retrace, lastRetrace_);
    lastRetrace_ = retrace;
    if (std::memcmp(image.pixels, pending_->pixels, sizeof image.pixels) == 0) return;
    const int64_t start = retraceHundredths(retrace - firstRetrace_);
    // A picture shorter than the shortest delay is not written: the new one takes over its start.
    if (start - pendingStart_ >= gifMinDelay) {
        writePicture(*pending_, start - pendingStart_);
        pendingStart_ = start;
    }
    *pending_ = image;
}

bool GifRecorder::finish(uint64_t endRetrace, std::string& error) {
    if (!gif_) {
        error = "cannot write the recording: no GIF is open";
        return false;
    }
    if (!havePending_) fail("no frame was shown");
    if (failure_.empty()) {
        const uint64_t end = std::max(endRetrace, lastRetrace_ + 1);
        writePicture(*pending_, retraceHundredths(end - firstRetrace_) - pendingStart_);
    }
    int gifError = 0;
    if (EGifCloseFile(gif_, &gifError) == GIF_ERROR) fail(GifErrorString(gifError));
    gif_ = nullptr;
    if (!failure_.empty()) {
        file_->discard();
        error = "cannot write " + path_ + ": " + failure_;
        return false;
    }
    return file_->commit(error);
}

// Fills indices_ with the pixels of `rect` as indices into `colours`. `colours` gathers the
// colours met. With `markUnchanged`, pixels equal to the canvas get unchangedMark instead.
void GifRecorder::collectIndices(const pc98::ScreenImage& image, const Rect& rect,
                                 bool markUnchanged, ColourTable& colours) {
    indices_.resize(static_cast<size_t>(rect.width) * rect.height);
    uint8_t* out = indices_.data();
    uint32_t lastColour = 0;
    int lastIndex = -1;
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const uint32_t* source = row(image, y) + rect.left;
        const uint32_t* shown = row(*canvas_, y) + rect.left;
        for (int x = 0; x < rect.width; ++x) {
            const uint32_t colour = source[x];
            if (markUnchanged && colour == shown[x]) {
                *out++ = unchangedMark;
                continue;
            }
            if (lastIndex < 0 || colour != lastColour) {
                lastColour = colour;
                lastIndex = findColour(colours.colours, colours.count, colour);
                if (lastIndex < 0 && colours.count < maxColours) {
                    lastIndex = colours.count;
                    colours.colours[colours.count++] = colour;
                } else if (lastIndex < 0) {
                    lastIndex = nearestColour(colours.colours, colours.count, colour);
                }
            }
            *out++ = static_cast<uint8_t>(lastIndex);
        }
    }
}

// One picture shown for `delay` hundredths. It gets its frame, and empty frames for what a
// frame's delay cannot hold.
void GifRecorder::writePicture(const pc98::ScreenImage& image, int64_t delay) {
    if (!failure_.empty()) return;
    const int first = static_cast<int>(std::min<int64_t>(delay, gifMaxDelay));
    if (!screenWritten_) {
        const Rect all{0, 0, width, height};
        ColourTable colours;
        collectIndices(image, all, false, colours);
        global_ = colours;
        if (!writeScreen(global_) || !writeImage(all, nullptr, first, NO_TRANSPARENT_COLOR)) return;
    } else {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!changedRect(image, *canvas_, left, top, right, bottom)) {
            writeHold(first);
        } else {
            const Rect rect{left, top, right - left + 1, bottom - top + 1};
            ColourTable colours;
            collectIndices(image, rect, true, colours);
            // The global table when it has every colour of the frame, else the frame's own.
            uint8_t remap[256];
            bool inGlobal = true;
            for (int i = 0; i < colours.count && inGlobal; ++i) {
                const int g = findColour(global_.colours, global_.count, colours.colours[i]);
                inGlobal = g >= 0;
                remap[i] = static_cast<uint8_t>(g);
            }
            const ColourTable* local = inGlobal ? nullptr : &colours;
            const int transparent = inGlobal ? global_.count : colours.count;
            for (int i = 0; i < colours.count && !inGlobal; ++i) remap[i] = static_cast<uint8_t>(i);
            remap[unchangedMark] = static_cast<uint8_t>(transparent);
            for (uint8_t& v : indices_) v = remap[v];
            if (!writeImage(rect, local, first, transparent)) return;
        }
    }
    *canvas_ = image;
    for (int64_t rest = delay - first; rest > 0 && failure_.empty(); rest -= gifMaxDelay)
        writeHold(static_cast<int>(std::min<int64_t>(rest, gifMaxDelay)));
}

bool GifRecorder::writeScreen(const ColourTable& table) {
    EGifSetGifVersion(gif_, true);
    ColorMapObject* map = makeColourMap(table.colours, table.count);
    int result = EGifPutScreenDesc(gif_, width, height, 8, 0, map);
    GifFreeMapObject(map);
    if (result != GIF_ERROR && loop_) {
        // The NETSCAPE2.0 application extension: sub-block 1, a loop count of 0 (for ever).
        static const GifByteType application[] = "NETSCAPE2.0";
        static const GifByteType forever[] = {1, 0, 0};
        result = EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE);
        if (result != GIF_ERROR) result = EGifPutExtensionBlock(gif_, 11, application);
        if (result != GIF_ERROR) result = EGifPutExtensionBlock(gif_, 3, forever);
        if (result != GIF_ERROR) result = EGifPutExtensionTrailer(gif_);
    }
    if (result == GIF_ERROR) {
        fail(GifErrorString(gif_->Error));
        return false;
    }
    screenWritten_ = true;
    return true;
}

// A frame of indices_ at `rect`:
// - its control block: delay, transparency, do not dispose;
// - its descriptor, with the local table if any;
// - its pixels.
bool GifRecorder::writeImage(const Rect& rect, const ColourTable* local, int delay,
                             int transparent) {
    GraphicsControlBlock control;
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = transparent;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    ColorMapObject* map = local ? makeColourMap(local->colours, local->count) : nullptr;
    // giflib drops the previous frame's own table without freeing it when a frame has none.
    if (!map && gif_->Image.ColorMap) {
        GifFreeMapObject(gif_->Image.ColorMap);
        gif_->Image.ColorMap = nullptr;
    }
    const bool written = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length),
                                          extension) != GIF_ERROR &&
                         EGifPutImageDesc(gif_, rect.left, rect.top, rect.width, rect.height, false,
                                          map) != GIF_ERROR &&
                         EGifPutLine(gif_, indices_.data(), rect.width * rect.height) != GIF_ERROR;
    GifFreeMapObject(map);
    if (!written) {
        fail(GifErrorString(gif_->Error));
        return false;
    }
    ++framesWritten_;
    return true;
}

// A frame that changes nothing and only lasts: one transparent pixel.
void GifRecorder::writeHold(int delay) {
    indices_.assign(1, static_cast<uint8_t>(global_.count));
    writeImage(Rect{0, 0, 1, 1}, nullptr, delay, global_.count);
}

} // namespace host
