// The part of a run that the headless runner and the window share: playing the input tape at the
// machine's input waits, keeping the screen of the last display switch-off, screenshots, the
// --record GIF, and the end of the run.
#include "host/run_host.h"

#include "host/gif_recorder.h"
#include "host/image.h"
#include "host/plane_files.h"
#include "pc98/sjis.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace host {
namespace {

// The text screen left after the run, as the terminal's lines (coloured when it is a terminal).
void printTextScreen() {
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
}

} // namespace

RunHost::RunHost(const Options& options) : options_(options) {
    if (options_.recordPath.empty()) return;
    recorder_ = std::make_unique<GifRecorder>();
    std::string error;
    if (!recorder_->open(options_.recordPath, error)) {
        std::fprintf(stderr, "vilo: %s\n", error.c_str());
        std::exit(2);
    }
}
RunHost::~RunHost() = default;

void RunHost::setTape(Tape tape) {
    tape_ = std::move(tape);
    nextStep_ = 0;
    tapeDone_ = false;
}

bool RunHost::inputIdle() {
    if (tapeDone_) return false;
    if (pc98::retraceCount() < waitUntilRetrace_) return false;
    if (nextStep_ >= tape_.steps.size()) {
        tapeDone_ = true;
        tapeEnded();
        return false;
    }
    const TapeStep& step = tape_.steps[nextStep_++];
    bool delivered = true;
    for (const TapeEvent& e : step.events) {
        switch (e.kind) {
        case TapeEvent::Kind::Key: pc98::pressKey(e.key); break;
        case TapeEvent::Kind::Ctrl: pc98::pressCtrl(e.letter); break;
        case TapeEvent::Kind::Text:
            for (const std::string& c : e.chars)
                pc98::typeBytes(reinterpret_cast<const uint8_t*>(c.data()),
                                static_cast<int>(c.size()));
            break;
        case TapeEvent::Kind::Byte: {
            uint8_t b = static_cast<uint8_t>(e.value);
            pc98::typeBytes(&b, 1);
            break;
        }
        case TapeEvent::Kind::Move: pc98::mouseMoveTo(e.value, e.y); break;
        case TapeEvent::Kind::Press: pc98::mouseButton(e.button, true); break;
        case TapeEvent::Kind::Release: pc98::mouseButton(e.button, false); break;
        case TapeEvent::Kind::Wait:
            waitUntilRetrace_ = pc98::retraceCount() + static_cast<uint64_t>(e.value);
            delivered = false;
            break;
        case TapeEvent::Kind::Shot: {
            std::string error;
            if (!saveScreenshot(e.path, error))
                std::fprintf(stderr, "vilo: input tape line %d: %s\n", step.line, error.c_str());
            break;
        }
        case TapeEvent::Kind::Close: closeRequested(); break;
        }
    }
    return delivered;
}

void RunHost::displaySwitchedOff() {
    if (!switchOffImage_) switchOffImage_ = std::make_unique<pc98::ScreenImage>();
    pc98::composeScreen(*switchOffImage_, pc98::ComposeOptions{});
    if (options_.savePlanesBase.empty()) return;
    if (!switchOffPlanes_) switchOffPlanes_ = std::make_unique<PlanePicture>();
    pc98::readDisplayPage(switchOffPlanes_->planes);
    pc98::readPalette(switchOffPlanes_->levels);
}

bool RunHost::saveScreenshot(const std::string& path, std::string& error) {
    auto image = std::make_unique<pc98::ScreenImage>();
    pc98::composeScreen(*image, pc98::ComposeOptions{});
    return savePng(path, *image, error);
}

void RunHost::recordFrame(const pc98::ScreenImage& image) {
    if (recorder_) recorder_->addFrame(image, pc98::retraceCount());
}

// The last picture of the GIF stays until the retrace after this moment. A run that ended before
// any frame was shown records the screen as it is.
void RunHost::finishRecording() {
    if (!recorder_) return;
    if (!recorder_->hasFrames()) {
        auto image = std::make_unique<pc98::ScreenImage>();
        pc98::composeScreen(*image, pc98::framePhases(pc98::retraceCount()));
        recordFrame(*image);
    }
    std::string error;
    if (!recorder_->finish(pc98::retraceCount() + 1, error))
        std::fprintf(stderr, "vilo: %s\n", error.c_str());
    recorder_.reset();
}

// Like the screenshot: the page and palette of the last display switch-off, unless the display was
// switched on again afterwards.
void RunHost::savePlanes() {
    auto now = std::make_unique<PlanePicture>();
    const PlanePicture* picture = switchOffPlanes_.get();
    if (!picture || pc98::graphicsDisplayOn()) {
        pc98::readDisplayPage(now->planes);
        pc98::readPalette(now->levels);
        picture = now.get();
    }
    std::string error;
    if (!savePlaneFiles(options_.savePlanesBase, picture->planes, picture->levels, error))
        std::fprintf(stderr, "vilo: %s\n", error.c_str());
}

void RunHost::closeRequested() {
    pc98::switchOff();
}

void RunHost::terminate(int status) {
    if (!options_.screenshotPath.empty()) {
        std::string error;
        // The screen as the display was switched off for the last time, unless it was switched on
        // again afterwards: then the screen as it is.
        bool saved = switchOffImage_ && !pc98::graphicsDisplayOn()
                         ? savePng(options_.screenshotPath, *switchOffImage_, error)
                         : saveScreenshot(options_.screenshotPath, error);
        if (!saved) std::fprintf(stderr, "vilo: %s\n", error.c_str());
    }
    if (!options_.savePlanesBase.empty()) savePlanes();
    finishRecording();
    pc98::flushLogs();
    shutdown();
    printTextScreen();
    std::fflush(stdout);
    std::exit(status);
}

} // namespace host
