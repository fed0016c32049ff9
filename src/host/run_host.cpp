// The part of a run that the headless runner and the window share: playing the input tape at the
// machine's input waits, delivering input to the machine and saving it (--save-input), keeping the
// screen of the last display switch-off, screenshots, the --record GIF, the outputs opened before
// the run and put in place at its end, and the end of the run (status 2 when an output failed).
#include "host/run_host.h"

#include "host/gif_recorder.h"
#include "host/image.h"
#include "host/output_file.h"
#include "host/plane_files.h"
#include "host/tape_writer.h"
#include "pc98/sjis.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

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

// What row 25, the message line, shows now, in UTF-8 without its trailing blanks.
std::string messageLine() {
    const std::vector<pc98::TextLine> lines = pc98::textScreenLines();
    if (lines.size() < 25) return "";
    const std::vector<uint8_t>& bytes = lines[24].bytes;
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        size_t n = pc98::sjis::isLeadByte(bytes[i]) && i + 1 < bytes.size() ? 2 : 1;
        out += pc98::sjis::toUtf8(bytes.data() + i, n);
        i += n;
    }
    return out;
}

// The report of the prompt shown now: the message line and, while the program reads a text file
// (a script), that file's name and the line it read last, as a compiler names a line. A prompt may
// end by naming that file after a colon, which the prefix says already.
std::string promptReport() {
    std::string message = messageLine();
    std::string dosName;
    unsigned line = 0;
    if (!pc98::textStreamPosition(dosName, line)) return message;
    const std::string name = pc98::sjis::toUtf8(dosName);
    const std::string tail = ":" + name;
    if (message.size() > tail.size() &&
        message.compare(message.size() - tail.size(), tail.size(), tail) == 0)
        message.erase(message.size() - tail.size());
    return name + ":" + std::to_string(line) + ": " + message;
}

} // namespace

RunHost::RunHost(const Options& options) : options_(options) {}
RunHost::~RunHost() = default;

namespace {

std::unique_ptr<OutputFile> startOutput(const std::string& path, std::string& error) {
    if (path.empty()) return nullptr;
    auto file = std::make_unique<OutputFile>();
    if (!file->open(path, error)) return nullptr;
    return file;
}

} // namespace

bool RunHost::openFiles(std::string& error) {
    if (!options_.inputTape.empty()) {
        if (!tape_.open(options_.inputTape, error)) return false;
        tapeGiven_ = true;
    }
    if (!options_.recordPath.empty()) {
        recorder_ = std::make_unique<GifRecorder>();
        if (!recorder_->open(options_.recordPath, error)) return false;
    }
    if (!options_.saveInputPath.empty()) {
        saver_ = std::make_unique<TapeWriter>();
        if (!saver_->open(options_.saveInputPath, error)) return false;
        saver_->setPace(options_.machine.pace);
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

pc98::Config RunHost::machineConfig() const {
    pc98::Config config = options_.machine;
    config.traceStream = trace_ ? trace_->stream() : nullptr;
    config.consoleLogStream = consoleLog_ ? consoleLog_->stream() : nullptr;
    return config;
}

void RunHost::setTape(Tape tape) {
    tape_.openSteps(std::move(tape));
    tapeGiven_ = true;
    tapeDone_ = false;
}

void RunHost::setTapeText(const std::string& text, const std::string& name) {
    tape_.openText(text, name);
    tapeGiven_ = true;
    tapeDone_ = false;
}

void RunHost::outputFailed(const std::string& message) {
    std::fprintf(stderr, "vilo: %s\n", message.c_str());
    outputFailed_ = true;
}

// Headless, nothing comes from the tape before its wait ends, so the machine may sleep until then.
uint64_t RunHost::quietUntil() {
    return options_.headless && !tapeDone_ ? waitUntilRetrace_ : 0;
}

// Scripts named: playback, whose prompts come only after an error.
bool RunHost::playsScripts() const {
    return options_.programArgs.size() > 1;
}

bool RunHost::answersPrompts() const {
    return options_.headless && playsScripts();
}

// In a window the user answers playback's prompts: each read of a key past the tape notes the
// prompt shown, and the next read (or a file not opened) reports it, since the program has then
// gone on with the answer. A tape's answers are not reported, as headless.
void RunHost::keyAwaited() {
    if (options_.headless || !playsScripts() || !pastTape()) return;
    reportAnsweredPrompt();
    answeredPrompt_ = promptReport();
}

bool RunHost::pastTape() const {
    return tapeDone_ || !tapeGiven_;
}

// The prompt answered last is printed once the program goes on, so that the answer that ends the
// run (the end of playback) is not reported.
void RunHost::reportAnsweredPrompt() {
    if (!answeredPrompt_.empty()) std::fprintf(stderr, "vilo: %s\n", answeredPrompt_.c_str());
    answeredPrompt_.clear();
}

// Headless playback past the end of its tape: the wait is answered with RETURN, as a key press
// would answer it, so that every script plays; what the message line shows is reported. A wait
// that comes back with the screen unchanged since the last answer ignores the answers: the run
// then ends as at the end of the tape, so that no run answers without end.
bool RunHost::answerWait() {
    const uint64_t generation = pc98::screenGeneration();
    if (answered_ && generation == answeredGeneration_) {
        answeredPrompt_.clear();
        tapeEnded();
        endInputBatch();
        return false;
    }
    answered_ = true;
    answeredGeneration_ = generation;
    reportAnsweredPrompt();
    answeredPrompt_ = promptReport();
    deliverKey(pc98::Key::Return);
    endInputBatch();
    return true;
}

// DOS's errors 2 (file not found) and 3 (path not found) are a missing file; 5 (access denied)
// one that is no ordinary file or may not be read.
void RunHost::fileNotOpened(const std::string& dosName, int dosError) {
    reportAnsweredPrompt();
    if (!notOpened_.insert(dosName).second) return;
    const char* reason = dosError == 2 || dosError == 3 ? "not found"
                         : dosError == 5                ? "cannot be read"
                                                        : "cannot be opened";
    std::fprintf(stderr, "vilo: %s: %s\n", pc98::sjis::toUtf8(dosName).c_str(), reason);
}

bool RunHost::inputIdle() {
    if (saver_) saver_->idle(pc98::retraceCount());
    if (pc98::switchedOff()) return false; // the way out runs next
    if (tapeDone_) return answersPrompts() && answerWait();
    if (pc98::retraceCount() < waitUntilRetrace_) return false;
    TapeStep step;
    std::string tapeError;
    if (!tape_.next(step, tapeError)) {
        tapeDone_ = true;
        if (pc98::switchedOff()) return false; // a signal ended the tape's read
        // An error further on in a tape read as a stream ends the run as the tape's end does.
        if (tape_.failed()) {
            outputFailed(tapeError);
        } else if (answersPrompts()) {
            return answerWait();
        } else if (!options_.headless && playsScripts()) {
            answeredPrompt_ = promptReport(); // the key read began before the tape's end
        }
        tapeEnded();
        endInputBatch();
        return false;
    }
    // A wait that would end past the last retrace the machine's clock reaches ends the run as an
    // error in the tape does, before anything of its step is played.
    for (const TapeEvent& e : step.events) {
        if (e.kind != TapeEvent::Kind::Wait ||
            pc98::retraceCount() + static_cast<uint64_t>(e.retraces) <= pc98::lastRetrace)
            continue;
        tapeDone_ = true;
        outputFailed("input tape line " + std::to_string(step.line) + ": wait " +
                     std::to_string(e.retraces) + " would end after retrace " +
                     std::to_string(pc98::lastRetrace) + ", the last the machine's clock reaches");
        tapeEnded();
        endInputBatch();
        return false;
    }
    // A step that waits and holds no input lets the machine sleep; input beside a wait is seen
    // at once, as any other step's.
    bool waits = false;
    bool input = false;
    if (saver_) saver_->beginTapeStep(pc98::retraceCount());
    for (const TapeEvent& e : step.events) {
        input = input || (e.kind != TapeEvent::Kind::Wait && e.kind != TapeEvent::Kind::Shot);
        switch (e.kind) {
        case TapeEvent::Kind::Key: deliverKey(e.key); break;
        case TapeEvent::Kind::Ctrl: deliverCtrl(e.letter); break;
        case TapeEvent::Kind::Text: deliverText(e.chars); break;
        case TapeEvent::Kind::Byte: deliverByte(e.byte); break;
        case TapeEvent::Kind::Move: deliverMove(e.x, e.y); break;
        case TapeEvent::Kind::Press: deliverButton(e.button, true); break;
        case TapeEvent::Kind::Release: deliverButton(e.button, false); break;
        case TapeEvent::Kind::Wait:
            waitUntilRetrace_ = pc98::retraceCount() + static_cast<uint64_t>(e.retraces);
            waits = true;
            if (saver_) saver_->playedWait(e.retraces, pc98::retraceCount());
            break;
        case TapeEvent::Kind::Shot: {
            std::string error;
            if (!takeShot(e.path, error))
                outputFailed("input tape line " + std::to_string(step.line) + ": " + error);
            break;
        }
        case TapeEvent::Kind::Close: deliverClose(); break;
        }
    }
    endInputBatch();
    return input || !waits;
}

void RunHost::save(const TapeEvent& event) {
    if (saver_) saver_->record(event, pc98::retraceCount());
}

void RunHost::deliverKey(pc98::Key key) {
    pc98::pressKey(key);
    TapeEvent e;
    e.kind = TapeEvent::Kind::Key;
    e.key = key;
    save(e);
}

void RunHost::deliverCtrl(char letter) {
    pc98::pressCtrl(letter);
    TapeEvent e;
    e.kind = TapeEvent::Kind::Ctrl;
    e.letter = letter;
    save(e);
}

// One key press a character. A control character cannot stand in a tape's text, so text holding
// one is saved as the bytes it typed.
void RunHost::deliverText(const std::vector<std::string>& characters) {
    if (characters.empty()) return;
    bool control = false;
    for (const std::string& c : characters) {
        pc98::typeBytes(reinterpret_cast<const uint8_t*>(c.data()), static_cast<int>(c.size()));
        if (c.size() == 1 && (static_cast<uint8_t>(c[0]) < 0x20 || c[0] == 0x7F)) control = true;
    }
    if (!saver_) return;
    if (!control) {
        TapeEvent e;
        e.kind = TapeEvent::Kind::Text;
        e.chars = characters;
        save(e);
        return;
    }
    for (const std::string& c : characters)
        for (char b : c) {
            TapeEvent e;
            e.kind = TapeEvent::Kind::Byte;
            e.byte = static_cast<uint8_t>(b);
            save(e);
        }
}

void RunHost::deliverByte(uint8_t byte) {
    pc98::typeBytes(&byte, 1);
    TapeEvent e;
    e.kind = TapeEvent::Kind::Byte;
    e.byte = byte;
    save(e);
}

void RunHost::deliverMove(int x, int y) {
    x = x < 0 ? 0 : x >= pc98::screenWidth ? pc98::screenWidth - 1 : x;
    y = y < 0 ? 0 : y >= pc98::screenHeight ? pc98::screenHeight - 1 : y;
    pc98::mouseMoveTo(x, y);
    TapeEvent e;
    e.kind = TapeEvent::Kind::Move;
    e.x = x;
    e.y = y;
    save(e);
}

void RunHost::deliverButton(pc98::MouseButton button, bool down) {
    pc98::mouseButton(button, down);
    buttonsDown_[button == pc98::MouseButton::Left ? 0 : 1] = down;
    TapeEvent e;
    e.kind = down ? TapeEvent::Kind::Press : TapeEvent::Kind::Release;
    e.button = button;
    save(e);
}

void RunHost::deliverClose() {
    pc98::switchOff();
    TapeEvent e;
    e.kind = TapeEvent::Kind::Close;
    save(e);
}

void RunHost::endInputBatch() {
    if (saver_) saver_->endStep();
}

bool RunHost::buttonDown(pc98::MouseButton button) const {
    return buttonsDown_[button == pc98::MouseButton::Left ? 0 : 1];
}

void RunHost::displaySwitchedOff() {
    if (!switchOffImage_) switchOffImage_ = std::make_unique<pc98::ScreenImage>();
    pc98::composeScreen(*switchOffImage_, pc98::ComposeOptions{});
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

bool RunHost::saveScreenshot(const std::string& path, std::string& error) {
    auto image = std::make_unique<pc98::ScreenImage>();
    pc98::composeScreen(*image, pc98::ComposeOptions{});
    return savePng(path, *image, error);
}

void RunHost::recordFrame(const pc98::ScreenImage& image) {
    if (recorder_) recorder_->addFrame(image, pc98::retraceCount());
}

// The last picture of the GIF is what the screenshot shows: the screen as the display was switched
// off for the last time, unless it was switched on again afterwards, else the screen as it is. A
// run may end before the next retrace presents it (a wait answered at once), so it is added here,
// at the retrace in progress, and stays until the retrace after this moment.
void RunHost::finishRecording() {
    if (!recorder_) return;
    const uint64_t retrace = pc98::retraceCount();
    if (!switchOffFrame_ || pc98::graphicsDisplayOn()) {
        if (!switchOffFrame_) switchOffFrame_ = std::make_unique<pc98::ScreenImage>();
        pc98::composeScreen(*switchOffFrame_, pc98::framePhases(retrace));
    }
    recordFrame(*switchOffFrame_);
    std::string error;
    if (!recorder_->finish(retrace + 1, error)) outputFailed(error);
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
    if (!writePlaneFiles(planeFiles_.get(), picture->planes, picture->levels, error))
        outputFailed(error);
}

void RunHost::terminate(int status) {
    // Switched off (a signal) after an answer: the program did not end on it, so it is reported.
    // A window closed at a prompt ends the run unanswered, as an answer that ends it is not
    // reported.
    if (pc98::switchedOff() && options_.headless) reportAnsweredPrompt();
    std::string error;
    if (screenshot_) {
        // The screen as the display was switched off for the last time, unless it was switched on
        // again afterwards: then the screen as it is.
        auto now = std::make_unique<pc98::ScreenImage>();
        const pc98::ScreenImage* shown = switchOffImage_.get();
        if (!shown || pc98::graphicsDisplayOn()) {
            pc98::composeScreen(*now, pc98::ComposeOptions{});
            shown = now.get();
        }
        if (!writePng(*screenshot_, *shown, error)) outputFailed(error);
    }
    if (planeFiles_) savePlanes();
    finishRecording();
    if (saver_ && !saver_->finish(error)) outputFailed(error);
    pc98::closeLogs();
    if (trace_ && !trace_->commit(error)) outputFailed(error);
    if (consoleLog_ && !consoleLog_->commit(error)) outputFailed(error);
    shutdown();
    printTextScreen();
    // The text screen is an output too: a pipe whose reader has gone fails it (Broken pipe). An
    // output that failed already most likely shares that pipe (--trace /dev/stdout), so the
    // message then says nothing new.
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && !outputFailed_)
        outputFailed("cannot write the standard output: " + std::string(std::strerror(errno)));
    // A batch script tells a failed output from the program's own end.
    std::exit(outputFailed_ ? 2 : status);
}

} // namespace host
