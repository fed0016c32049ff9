// The --record GIF in a build without giflib (the WebAssembly build).
// Asking for one ends the run before anything runs, as an output that cannot be created does.
#include "host/run/gif_recorder.h"

#include "common/output_file.h"

namespace host {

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
