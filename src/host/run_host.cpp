// The part of a run that the headless runner and the window share: playing the input tape at the
// machine's input waits, keeping the screen of the last display switch-off, screenshots, and the
// end of the run.
#include "host/run_host.h"

#include "host/image.h"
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

RunHost::RunHost(const Options& options) : options_(options) {}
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
}

bool RunHost::saveScreenshot(const std::string& path, std::string& error) {
    auto image = std::make_unique<pc98::ScreenImage>();
    pc98::composeScreen(*image, pc98::ComposeOptions{});
    return savePng(path, *image, error);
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
    pc98::flushLogs();
    shutdown();
    printTextScreen();
    std::fflush(stdout);
    std::exit(status);
}

} // namespace host
