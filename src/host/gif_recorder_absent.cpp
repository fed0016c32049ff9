// The --record GIF in a build without giflib (the WebAssembly build): asking for one ends the run
// before anything runs, as an output that cannot be created does.
#include "host/gif_recorder.h"

#include "common/output_file.h"

#include <cmath>

namespace host {

int64_t retraceHundredths(uint64_t retraces) {
    return std::llround(static_cast<double>(retraces) * 100.0 / pc98::frameRate);
}

GifRecorder::GifRecorder() = default;
GifRecorder::~GifRecorder() = default;

bool GifRecorder::open(const std::string& path, std::string& error, bool) {
    error = "cannot record " + path + ": this vilo is built without GIF recording";
    return false;
}

void GifRecorder::addFrame(const pc98::ScreenImage&, uint64_t) {}

bool GifRecorder::finish(uint64_t, std::string& error) {
    error = "this vilo is built without GIF recording";
    return false;
}

} // namespace host
