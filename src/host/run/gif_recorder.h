// The --record GIF: the screen as presented. It holds one picture per retrace that showed
// something new. Each is kept on for as long as it was on the display. The GIF is written to a
// temporary file beside the final one and renamed when the run ends. So a half-written GIF never
// carries the final name. A device or FIFO is written in place.
//
// Timing:
// - A picture first presented at retrace r starts at round((r - r0) * 100 / pc98::frameRate)
//   hundredths of a second. r0 is the first recorded retrace.
// - It lasts until the start of the next different picture.
// - The running total is rounded rather than each duration. That keeps the whole recording as
//   long as the run.
// - Browsers show delays of 0 or 1 hundredths as if they were 10. So a picture that would last
//   less than 2 hundredths is not written. The next picture takes over its start. It is encoded
//   against the last picture written, so it shows its changes too.
//
// Encoding:
// - The first picture fills the 640 x 400 frame and sets the global colour table.
// - Each later one covers only the rectangle that differs from what the GIF shows by then. The
//   unchanged pixels inside it are transparent, and the frame is "do not dispose". So a slowly
//   growing picture costs little per frame.
// - A frame whose colours are not all in the global table brings its own.
// The GIF plays once and then keeps showing its last picture.
#pragma once

#include "pc98/machine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GifFileType;

namespace host {

// The shortest delay written, in hundredths of a second.
constexpr int gifMinDelay = 2;
// The longest delay one GIF frame can hold. Empty frames continue a longer stay.
constexpr int gifMaxDelay = 65535;

// Hundredths of a second in `retraces` retraces, rounded to the nearest.
int64_t retraceHundredths(uint64_t retraces);

class OutputFile;

class GifRecorder {
  public:
    GifRecorder();
    // An unfinished recording is abandoned: its temporary file is removed.
    ~GifRecorder();
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    // Creates the temporary file beside `path`. False with a one-line message on failure.
    // With `loop` the GIF asks viewers to play it over and over (the NETSCAPE2.0 application
    // extension, count 0). Without, it plays once.
    bool open(const std::string& path, std::string& error, bool loop = false);
    // The picture presented at retrace number `retrace` (numbers never go down). An identical
    // picture only lengthens the one before.
    void addFrame(const pc98::ScreenImage& image, uint64_t retrace);
    // The last picture stays until retrace `endRetrace` (at least one retrace). The GIF is closed
    // and renamed to its final name. False with a one-line message when any of it failed. Then no
    // file is left.
    bool finish(uint64_t endRetrace, std::string& error);
    // GIF frames written so far (a picture held past the longest delay counts more than once).
    int framesWritten() const { return framesWritten_; }

  private:
    struct ColourTable {
        uint32_t colours[256];
        int count = 0;
    };
    struct Rect {
        int left = 0, top = 0, width = 0, height = 0;
    };

    void writePicture(const pc98::ScreenImage& image, int64_t delay);
    bool writeScreen(const ColourTable& table);
    bool writeImage(const Rect& rect, const ColourTable* local, int delay, int transparent);
    void writeHold(int delay);
    void collectIndices(const pc98::ScreenImage& image, const Rect& rect, bool markUnchanged,
                        ColourTable& colours);
    void fail(const std::string& what);
    void abandon();

    std::string path_;
    std::unique_ptr<OutputFile> file_;
    GifFileType* gif_ = nullptr;
    std::string failure_; // set once something failed: nothing more is written
    // The picture being timed (not written yet), and what the GIF shows after the frames written.
    std::unique_ptr<pc98::ScreenImage> pending_;
    std::unique_ptr<pc98::ScreenImage> canvas_;
    bool havePending_ = false;
    uint64_t firstRetrace_ = 0;
    uint64_t lastRetrace_ = 0;
    int64_t pendingStart_ = 0; // hundredths from the first retrace
    bool screenWritten_ = false;
    bool loop_ = false; // the looping extension follows the screen descriptor
    ColourTable global_;
    int framesWritten_ = 0;
    std::vector<uint8_t> indices_; // the rectangle being encoded, row by row
};

} // namespace host
