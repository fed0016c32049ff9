// The run's outputs, started before it runs and put in place as it ends.
// The screen of the last display switch-off is kept for them. The text screen is printed at the
// end.
#include "host/run/run_outputs.h"

#include "common/output_file.h"
#include "common/plane_files.h"
#include "common/sjis.h"
#include "host/run/gif_recorder.h"
#include "host/run/png.h"
#include "host/run/tape_writer.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace host {
namespace {

std::unique_ptr<OutputFile> startOutput(const std::string& path, std::string& error) {
    if (path.empty()) return nullptr;
    auto file = std::make_unique<OutputFile>();
    if (!file->open(path, error)) return nullptr;
    return file;
}

} // namespace

RunOutputs::RunOutputs(const Options& options) : options_(options) {}
RunOutputs::~RunOutputs() = default;

bool RunOutputs::open(std::string& error) {
    if (!options_.recordPath.empty()) {
        recorder_ = std::make_unique<GifRecorder>();
        if (!recorder_->open(options_.recordPath, error, options_.loop)) return false;
    }
    if (!options_.saveInputPath.empty()) {
        tapeWriter_ = std::make_unique<TapeWriter>();
        if (!tapeWriter_->open(options_.saveInputPath, error)) return false;
        tapeWriter_->setPace(options_.machine.pace);
    }
    error.clear();
    trace_ = startOutput(options_.tracePath, error);
    consoleLog_ = startOutput(options_.consoleLogPath, error);
    screenshot_ = startOutput(options_.screenshotPath, error);
    if (!error.empty()) return false;
    if (!options_.savePlanesBase.empty()) {
        planeFiles_ = std::make_unique<OutputFile[]>(5);
        for (int f = 0; f < 5; ++f) {
            const std::string name = f < 4 ? planeFileName(options_.savePlanesBase, f)
                                           : paletteFileName(options_.savePlanesBase);
            if (!planeFiles_[f].open(name, error)) return false;
        }
    }
    return true;
}

std::FILE* RunOutputs::traceStream() const {
    return trace_ ? trace_->stream() : nullptr;
}

std::FILE* RunOutputs::consoleLogStream() const {
    return consoleLog_ ? consoleLog_->stream() : nullptr;
}

void RunOutputs::failed(const std::string& message) {
    std::fprintf(stderr, "vilo: %s\n", message.c_str());
    failed_ = true;
}

// Each picture is kept only for the output that shows it. The program switches the display off
// as it starts. A run without these outputs composes nothing here.
void RunOutputs::displaySwitchedOff() {
    if (screenshot_ || keepLastScreen_) {
        if (!switchOffImage_) switchOffImage_ = std::make_unique<pc98::ScreenImage>();
        pc98::composeScreen(*switchOffImage_, pc98::ComposeOptions{});
    }
    if (recorder_) {
        // The GIF's last picture: the same moment with the phases of its retrace.
        if (!switchOffFrame_) switchOffFrame_ = std::make_unique<pc98::ScreenImage>();
        pc98::composeScreen(*switchOffFrame_, pc98::framePhases(pc98::retraceCount()));
    }
    if (options_.savePlanesBase.empty()) return;
    if (!switchOffPlanes_) switchOffPlanes_ = std::make_unique<PlanePicture>();
    pc98::readDisplayPage(switchOffPlanes_->planes);
    pc98::readPalette(switchOffPlanes_->levels);
}

bool RunOutputs::saveScreenshot(const std::string& path, std::string& error) {
    auto image = std::make_unique<pc98::ScreenImage>();
    pc98::composeScreen(*image, pc98::ComposeOptions{});
    return savePng(path, *image, error);
}

void RunOutputs::recordFrame(const pc98::ScreenImage& image) {
    if (recorder_) recorder_->addFrame(image, pc98::retraceCount());
}

// The last picture of the GIF is what the screenshot shows. It is the screen as the display was
// switched off for the last time. If it was switched on again afterwards, or never switched off,
// it is the screen as it is. A run may end before the next retrace presents it (a wait answered at
// once). So it is added here, at the retrace in progress. It stays until the retrace after this
// moment.
void RunOutputs::finishRecording() {
    if (!recorder_) return;
    const uint64_t retrace = pc98::retraceCount();
    if (!switchOffFrame_ || pc98::graphicsDisplayOn()) {
        if (!switchOffFrame_) switchOffFrame_ = std::make_unique<pc98::ScreenImage>();
        pc98::composeScreen(*switchOffFrame_, pc98::framePhases(retrace));
    }
    recordFrame(*switchOffFrame_);
    std::string error;
    if (!recorder_->finish(retrace + 1, error)) failed(error);
    recorder_.reset();
}

// Like the screenshot: the page and palette of the last display switch-off. That holds unless the
// display was switched on again afterwards.
void RunOutputs::savePlanes() {
    auto now = std::make_unique<PlanePicture>();
    const PlanePicture* picture = switchOffPlanes_.get();
    if (!picture || pc98::graphicsDisplayOn()) {
        pc98::readDisplayPage(now->planes);
        pc98::readPalette(now->levels);
        picture = now.get();
    }
    std::string error;
    if (!writePlaneFiles(planeFiles_.get(), picture->planes, picture->levels, error)) failed(error);
}

void RunOutputs::composeLastScreen(pc98::ScreenImage& image) const {
    if (!switchOffImage_ || pc98::graphicsDisplayOn())
        pc98::composeScreen(image, pc98::ComposeOptions{});
    else
        image = *switchOffImage_;
}

void RunOutputs::finish() {
    std::string error;
    if (screenshot_) {
        auto shown = std::make_unique<pc98::ScreenImage>();
        composeLastScreen(*shown);
        if (!writePng(*screenshot_, *shown, error)) failed(error);
    }
    if (planeFiles_) savePlanes();
    finishRecording();
    if (tapeWriter_ && !tapeWriter_->finish(error)) failed(error);
    pc98::closeLogs();
    if (trace_ && !trace_->commit(error)) failed(error);
    if (consoleLog_ && !consoleLog_->commit(error)) failed(error);
}

// The terminal's lines, coloured when it is a terminal.
void RunOutputs::printTextScreen() {
    const bool colour = isatty(STDOUT_FILENO);
    for (const pc98::TextLine& line : pc98::textScreenLines()) {
        std::string out;
        int shown = -1;
        for (size_t i = 0; i < line.bytes.size();) {
            uint8_t attribute = line.attributes[i];
            if (colour && attribute != shown) {
                int ansi = ((attribute >> 6) & 1) | ((attribute >> 7) & 1) << 1 |
                           ((attribute >> 5) & 1) << 2;
                out += "\033[0";
                if (attribute & 0x02) out += ";5";
                if (attribute & 0x04) out += ";7";
                if (attribute & 0x08) out += ";4";
                out += ";3" + std::to_string(ansi) + "m";
                shown = attribute;
            }
            size_t n = pc98::sjis::isLeadByte(line.bytes[i]) && i + 1 < line.bytes.size() ? 2 : 1;
            out += pc98::sjis::toUtf8(line.bytes.data() + i, n);
            i += n;
        }
        if (colour && shown >= 0) out += "\033[0m";
        std::fputs(out.c_str(), stdout);
        std::fputc('\n', stdout);
    }
    // A pipe whose reader has gone fails it (Broken pipe). An output that failed already most
    // likely shares that pipe (--trace /dev/stdout). So the message then says nothing new.
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && !failed_)
        failed("cannot write the standard output: " + std::string(std::strerror(errno)));
}

} // namespace host
