// The page's host: the real-time host's front end in the WebAssembly build. It stands where the
// window module is natively. The page shows the composed screen on its canvas. It takes the keys,
// typed text and mouse on it, and sounds the beep. Its JavaScript gives the clock and the sleeps,
// through the imports of page_imports.h. The clock is real time. So the machine keeps the
// PC-9801's pace, as in the window.
//
// A page without a thread of its own for the program runs vilo-async.wasm. (It has no
// cross-origin isolation, so no Atomics.wait.) That module is this one made resumable by
// binaryen's asyncify:
// - its wait unwinds the stack into a buffer of the host's;
// - the host names the buffer to the page when it starts (resumable(buffer, size));
// - the page resumes the run when the sleep is over.
// The buffer is given by an import. A command module's other exports would run the constructors
// again.
#include "host/entry/front_end.h"
#include "host/page/page_imports.h"
#include "host/realtime/realtime_host.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace host {
namespace {

constexpr double nsPerMs = 1e6;

// Where an asyncified wait keeps the stack it unwinds: the calls from main down to the wait.
alignas(16) unsigned char asyncBuffer[1 << 20];
enum PageState { Running = 1, Waiting = 2 };

class PageHost : public RealtimeHost {
  public:
    explicit PageHost(const Options& options)
        : RealtimeHost(options), start_(vilo_page_now()), recordPath_(options.recordPath) {
        vilo_page_resumable(asyncBuffer, sizeof asyncBuffer);
        keepLastScreen(); // shown, and given as the screenshot, once the run has ended
    }

    uint64_t realNow() override {
        const double ms = vilo_page_now() - start_;
        return ms <= 0 ? 0 : static_cast<uint64_t>(ms * nsPerMs);
    }
    void sleepUntil(uint64_t deadline) override;
    void showFrame() override;
    void ring() override { vilo_page_bell(); }
    // A long catch-up still lets the browser draw and take input now and then: the single-thread
    // page runs on the browser's own thread.
    void frameCaughtUp() override {
        if (++framesCaughtUp_ % catchUpYieldFrames == 0) vilo_page_wait(vilo_page_now());
    }
    // Waiting is reported only when neither the page nor the input tape has input pending. A
    // tape's `wait` holds its next lines back, and the tape has not ended: the run is running.
    // While a resumed session catches up, the page's input waits for it to go live.
    bool inputIdle() override {
        if (catchingUp()) return RealtimeHost::inputIdle();
        if (takeInput()) return true;
        const bool delivered = RealtimeHost::inputIdle();
        if (!delivered) {
            inputSinceIdle_ = false;
            if (shotPending_) answerShot();
            // The legend for the row the program waits on goes first, so that the page lays it
            // out before it is told the program waits.
            updateLegend();
        }
        setState(delivered || !idleMayLast() ? Running : Waiting);
        return delivered;
    }

  protected:
    // The run's end: the page is given the last screen as --screenshot saves it. It shows it, and
    // answers screenshots with it from then on.
    // A clip still being recorded ends with the run. The --record GIF is finished by then: the
    // page is given it too.
    void shutdown() override {
        finishClip();
        if (!recordPath_.empty()) handOver(recordPath_);
        composeLastScreen(*shot_);
        vilo_page_shot(shot_->pixels);
    }
    // The page's clips are written in its memory, handed over, and removed.
    std::string clipPath() const override { return "/clip.gif"; }
    void clipFinished(const std::string& path) override {
        handOver(path);
        std::remove(path.c_str());
    }
    // The page's drives are the folder /A of the module: the legend names it as the page does.
    std::string folderShown(const std::string& folder) const override {
        if (folder.rfind("/A", 0) != 0 || (folder.size() > 2 && folder[2] != '/')) return folder;
        std::string rest = folder.substr(2);
        if (rest.empty()) return "drive A: in this browser";
        for (char& c : rest) c = c == '/' ? '\\' : c;
        return "A:" + rest + " in this browser";
    }
    // No file manager opens what the page keeps.
    bool fileManagerOpensScenes() const override { return false; }
    // A screenshot may be asked for after input the program has not yet answered. It waits until
    // the program waits for input with nothing pending, as a tape's shot does. So it shows what
    // that input did.
    void shotAsked(bool afterInput) override {
        if (inputSinceIdle_ || afterInput)
            shotPending_ = true;
        else
            answerShot();
    }

  private:
    bool takeInput();
    // Gives the page the bytes of the GIF at `path`.
    static void handOver(const std::string& path);
    void updateLegend();
    void answerShot() {
        shotPending_ = false;
        pc98::composeScreen(*shot_, pc98::ComposeOptions{});
        vilo_page_shot(shot_->pixels);
    }
    void setState(PageState state) {
        if (state == state_) return;
        state_ = state;
        vilo_page_state(state);
    }

    // The frames caught up between two yields to the browser.
    static constexpr uint64_t catchUpYieldFrames = 64;

    double start_;
    uint64_t framesCaughtUp_ = 0;
    std::string recordPath_; // --record
    PageState state_ = Running;
    int pointerHidden_ = -1;
    bool inputSinceIdle_ = false; // input delivered since the program last waited for input
    bool shotPending_ = false;
    bool legendSent_ = false;
    std::string pending_; // input bytes from the page not yet delivered: whole lines
    std::unique_ptr<pc98::ScreenImage> shot_ = std::make_unique<pc98::ScreenImage>();
};

void PageHost::sleepUntil(uint64_t deadline) {
    for (;;) {
        if (takeInput() || pc98::switchedOff()) return;
        const bool passed = realNow() >= deadline;
        vilo_page_wait(start_ + static_cast<double>(deadline) / nsPerMs);
        if (passed) return;
    }
}

void PageHost::showFrame() {
    if (takeNewFrame()) vilo_page_present(shownFrame().pixels);
    const int hidden = pc98::mouseDriverInUse() ? 1 : 0;
    if (hidden != pointerHidden_) {
        pointerHidden_ = hidden;
        vilo_page_pointer(hidden);
    }
    updateLegend();
    takeInput();
    // A page too slow for the machine's clock never sleeps. It still gets its moment to draw and
    // take input once a frame.
    vilo_page_wait(vilo_page_now());
}

void PageHost::handOver(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return;
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    vilo_page_clip(bytes.data(), static_cast<int>(bytes.size()));
}

// The legend is sent when it changed, and once at the start.
void PageHost::updateLegend() {
    if (!followLegend() && legendSent_) return;
    legendSent_ = true;
    std::string text;
    for (const std::string& line : legend().lines) text += line + '\n';
    vilo_page_legend(text.data(), static_cast<int>(text.size()), legend().tipLine,
                     legendTakesName() ? 1 : 0);
}

// Delivers the page's input a line at a time. A line with a button ends the batch. So a click's
// press and release reach the program one at a time. True when input was delivered.
bool PageHost::takeInput() {
    char buffer[4096];
    for (int n; (n = vilo_page_input(buffer, sizeof buffer)) > 0;)
        pending_.append(buffer, static_cast<size_t>(n));
    bool delivered = false;
    size_t end;
    while ((end = pending_.find('\n')) != std::string::npos) {
        const std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        const Took took = userLine(line);
        if (took != Took::Nothing) inputSinceIdle_ = true;
        delivered = delivered || took != Took::Nothing;
        if (took == Took::Button) break;
    }
    endInputBatch();
    if (delivered) setState(Running);
    return delivered;
}

} // namespace

// The WebAssembly build loads no module. The page's host is linked in, and opens where the window
// would.
std::unique_ptr<RunHost> openFrontEnd(const Options& options, std::string& error) {
    if (!vilo_page_attached()) {
        error = "no page to show the screen on; run with --headless to work without one";
        return nullptr;
    }
    return std::make_unique<PageHost>(options);
}

} // namespace host
