// The web page's host (in the WebAssembly build, what the window module is natively): the page
// shows the composed screen on its canvas, takes the keys, typed text and mouse on it and sounds
// the beep, and its JavaScript gives the clock and the sleeps. It is reached through the functions
// the page imports into the module "vilo_page" (web/site/vilo_imports.js makes them):
//   attached() -> i32       1 on the page; 0 under a runner that has no page (node's WASI)
//   now() -> f64            milliseconds, monotonic
//   wait(deadline: f64)     sleeps until now() reaches deadline or input comes, whichever first;
//                           also called with a deadline passed (a host behind the machine's
//                           clock catching up, and after each frame), where the single-thread
//                           page yields to the browser if it has not for a frame
//   input(buf, cap) -> i32  copies up to cap bytes of input into buf: whole lines of the input
//                           tape's language (`key F1`, `text あ`, `move X Y`, `press left`,
//                           `release right`, `key CTRL+C`, `close`), each ending in '\n';
//                           `shot NAME.png` asks for a screenshot (the name is not used),
//                           answered at once, or after input not yet answered when the program
//                           next waits for input with nothing pending, as a tape's shot is
//   present(pixels)         a new frame: 640 x 400 pixels of 0x00RRGGBB, row by row
//   shot(pixels)            the screenshot asked for: the screen as --screenshot saves it
//                           (blinking text and the cursor lit), 640 x 400 of 0x00RRGGBB
//   bell()                  a BEL reached the console
//   state(s)                1 the program runs, 2 it waits for input and nothing is pending
//   resumable(buffer, size) where an asyncified wait may keep the stack it unwinds
//   pointer(hidden)         1 while the program's pointer stands for the page's (it uses the
//                           mouse driver), 0 when the page's own pointer shows
//   legend(text, size, tip, name)  the legend for row 25 changed: its lines (UTF-8, size bytes,
//                           each ending in '\n') as the window's legend reads, the first of the
//                           tip's lines (-1: none), and 1 while the line editor takes a name
// The clock is real time, so the machine keeps the PC-9801's pace as in the window.
//
// A page without a thread of its own for the program (no cross-origin isolation, so no
// Atomics.wait) runs vilo-async.wasm, this module made resumable by binaryen's asyncify: its wait
// unwinds the stack into a buffer of the host's, which the host names to the page when it starts
// (resumable(buffer, size)), and the page resumes the run when the sleep is over. (A command
// module's other exports would run the constructors again: the buffer is given by an import.)
#include "host/window_module.h"

#include "host/legend.h"
#include "host/messages.h"
#include "host/tape.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#define VILO_PAGE_IMPORT(name) __attribute__((import_module("vilo_page"), import_name(#name)))

extern "C" {
VILO_PAGE_IMPORT(attached) int vilo_page_attached();
VILO_PAGE_IMPORT(now) double vilo_page_now();
VILO_PAGE_IMPORT(wait) void vilo_page_wait(double deadlineMs);
VILO_PAGE_IMPORT(input) int vilo_page_input(char* buffer, int capacity);
VILO_PAGE_IMPORT(present) void vilo_page_present(const uint32_t* pixels);
VILO_PAGE_IMPORT(shot) void vilo_page_shot(const uint32_t* pixels);
VILO_PAGE_IMPORT(bell) void vilo_page_bell();
VILO_PAGE_IMPORT(state) void vilo_page_state(int state);
VILO_PAGE_IMPORT(pointer) void vilo_page_pointer(int hidden);
VILO_PAGE_IMPORT(resumable) void vilo_page_resumable(unsigned char* buffer, int size);
VILO_PAGE_IMPORT(legend) void vilo_page_legend(const char* text, int size, int tipLine, int name);
}

namespace host {
namespace {

constexpr double nsPerMs = 1e6;

// Where an asyncified wait keeps the stack it unwinds: the calls from main down to the wait.
alignas(16) unsigned char asyncBuffer[1 << 20];
enum PageState { Running = 1, Waiting = 2 };
// What a line of the page's input did.
enum class Took { Nothing, Input, Button };

class WebHost : public RunHost {
  public:
    explicit WebHost(const Options& options) : RunHost(options), start_(vilo_page_now()) {
        vilo_page_resumable(asyncBuffer, sizeof asyncBuffer);
        keepLastScreen(); // shown, and given as the screenshot, once the run has ended
    }

    uint64_t now() override {
        const double ms = vilo_page_now() - start_;
        return ms <= 0 ? 0 : static_cast<uint64_t>(ms * nsPerMs);
    }
    void waitUntil(uint64_t deadline) override;
    void presentFrame() override;
    void bell() override { vilo_page_bell(); }
    // Waiting is reported only when the page has no input pending either.
    bool inputIdle() override {
        if (takeInput()) return true;
        const bool delivered = RunHost::inputIdle();
        if (!delivered) {
            inputSinceIdle_ = false;
            if (shotAsked_) answerShot();
        }
        setState(delivered ? Running : Waiting);
        return delivered;
    }

  protected:
    void tapeEnded() override {}
    // The run's end: the page is given the last screen as --screenshot saves it, to show and to
    // answer screenshots with from then on.
    void shutdown() override {
        composeLastScreen(*shot_);
        vilo_page_shot(shot_->pixels);
    }

  private:
    bool takeInput();
    Took deliverLine(const std::string& line);
    void updateLegend();
    void setState(PageState state) {
        if (state == state_) return;
        state_ = state;
        vilo_page_state(state);
    }

    double start_;
    PageState state_ = Running;
    int pointerHidden_ = -1;
    bool nothingTyped_ = true; // no key or text typed since the start: the first-run tip shows
    // A screenshot asked for after input the program has not yet answered waits until the program
    // waits for input with nothing pending, as a tape's shot does: it shows what that input did.
    bool inputSinceIdle_ = false;
    bool shotAsked_ = false;
    void answerShot() {
        shotAsked_ = false;
        pc98::composeScreen(*shot_, pc98::ComposeOptions{});
        vilo_page_shot(shot_->pixels);
    }
    Legend legend_;
    bool legendSent_ = false;
    std::string pending_; // input bytes from the page not yet delivered: whole lines
    std::unique_ptr<pc98::ScreenImage> screen_ = std::make_unique<pc98::ScreenImage>();
    std::unique_ptr<pc98::ScreenImage> shown_ = std::make_unique<pc98::ScreenImage>();
    std::unique_ptr<pc98::ScreenImage> shot_ = std::make_unique<pc98::ScreenImage>();
};

void WebHost::waitUntil(uint64_t deadline) {
    for (;;) {
        if (takeInput() || pc98::switchedOff()) return;
        const bool passed = now() >= deadline;
        vilo_page_wait(start_ + static_cast<double>(deadline) / nsPerMs);
        if (passed) return;
    }
}

void WebHost::presentFrame() {
    if (pc98::composeNewFrame(*screen_, pc98::framePhases(pc98::retraceCount())) &&
        std::memcmp(screen_->pixels, shown_->pixels, sizeof screen_->pixels) != 0) {
        std::swap(screen_, shown_);
        vilo_page_present(shown_->pixels);
    }
    const int hidden = pc98::mouseDriverInUse() ? 1 : 0;
    if (hidden != pointerHidden_) {
        pointerHidden_ = hidden;
        vilo_page_pointer(hidden);
    }
    updateLegend();
    takeInput();
    // A page too slow for the machine's clock never sleeps; it still gets its moment to draw and
    // take input once a frame.
    vilo_page_wait(vilo_page_now());
}

// The legend follows the message line, as the window's does; the tip goes once anything is typed.
// A row emptied for a moment keeps the legend it had, so that the legend does not flicker.
void WebHost::updateLegend() {
    const std::string row = shownMessageLine();
    if (collapseBlanks(row).empty() && !legend_.lines.empty()) return;
    const Legend now = legendFor(row, nothingTyped_);
    if (legendSent_ && now == legend_) return;
    legend_ = now;
    legendSent_ = true;
    // The line editor takes a name in the dialogs whose message has a name typed into it.
    Translation t;
    const bool takesName = translate(row, t) && t.entry->kind == "dialog" &&
                           t.entry->japanese.find("{name}") != std::string::npos;
    std::string text;
    for (const std::string& line : legend_.lines) text += line + '\n';
    vilo_page_legend(text.data(), static_cast<int>(text.size()), legend_.tipLine,
                     takesName ? 1 : 0);
}

// Delivers the page's input a line at a time; a line with a button ends the batch, so that a
// click's press and release reach the program one at a time. True when input was delivered.
bool WebHost::takeInput() {
    char buffer[4096];
    for (int n; (n = vilo_page_input(buffer, sizeof buffer)) > 0;)
        pending_.append(buffer, static_cast<size_t>(n));
    bool delivered = false;
    size_t end;
    while ((end = pending_.find('\n')) != std::string::npos) {
        const std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        const Took took = deliverLine(line);
        if (took != Took::Nothing) inputSinceIdle_ = true;
        delivered = delivered || took != Took::Nothing;
        if (took == Took::Button) break;
    }
    endInputBatch();
    if (delivered) setState(Running);
    return delivered;
}

// One line of input. A line the tape's language does not read is left out.
Took WebHost::deliverLine(const std::string& line) {
    Tape tape;
    std::string error;
    if (!parseTape(line, tape, error)) return Took::Nothing;
    Took took = Took::Nothing;
    for (const TapeStep& step : tape.steps) {
        for (const TapeEvent& e : step.events) {
            if (e.kind != TapeEvent::Kind::Wait && e.kind != TapeEvent::Kind::Shot &&
                took == Took::Nothing)
                took = Took::Input;
            switch (e.kind) {
            case TapeEvent::Kind::Key:
                if (e.key != pc98::Key::Stop) nothingTyped_ = false;
                deliverKey(e.key);
                break;
            case TapeEvent::Kind::Ctrl:
                nothingTyped_ = false;
                deliverCtrl(e.letter);
                break;
            case TapeEvent::Kind::Text:
                if (!e.chars.empty()) nothingTyped_ = false;
                deliverText(e.chars);
                break;
            case TapeEvent::Kind::Byte:
                nothingTyped_ = false;
                deliverByte(e.byte);
                break;
            case TapeEvent::Kind::Move: deliverMove(e.x, e.y); break;
            case TapeEvent::Kind::Press:
            case TapeEvent::Kind::Release:
                // A release of a button the machine does not have down is not the program's.
                if (e.kind == TapeEvent::Kind::Press || buttonDown(e.button))
                    deliverButton(e.button, e.kind == TapeEvent::Kind::Press);
                took = Took::Button;
                break;
            case TapeEvent::Kind::Close: deliverClose(); break;
            case TapeEvent::Kind::Shot:
                if (inputSinceIdle_ || took != Took::Nothing)
                    shotAsked_ = true;
                else
                    answerShot();
                break;
            case TapeEvent::Kind::Wait: break;
            }
        }
    }
    return took;
}

} // namespace

// The WebAssembly build loads no module: the page's host is linked in and opens where the window
// would.
std::unique_ptr<RunHost> openWindowModule(const Options& options, std::string& error) {
    if (!vilo_page_attached()) {
        error = "no page to show the screen on; run with --headless to work without one";
        return nullptr;
    }
    return std::make_unique<WebHost>(options);
}

} // namespace host
