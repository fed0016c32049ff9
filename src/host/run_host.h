// What the headless runner and the window share: the input tape, the screen kept when the display
// is switched off, screenshots, the --record GIF, and the end of the run (outputs written, the text
// screen printed on the terminal, the process ended).
#pragma once

#include "host/options.h"
#include "host/tape.h"
#include "pc98/machine.h"

#include <memory>
#include <string>

namespace host {

class GifRecorder;
struct PlanePicture;

class RunHost : public pc98::HostLink {
  public:
    // With --record, creates the GIF's file; when it cannot, says so and ends the process with
    // status 2 before anything runs.
    explicit RunHost(const Options& options);
    ~RunHost() override;

    bool inputIdle() override;
    // A window past the end of its tape may sleep through frames that show nothing new.
    bool idleMayLast() override { return tapeDone_ && !options_.headless; }
    void displaySwitchedOff() override;
    [[noreturn]] void terminate(int status) override;

    // The input tape to play (parsed before the machine starts).
    void setTape(Tape tape);
    // Saves the screen as it is now to a PNG (blinking text lit); false on failure.
    bool saveScreenshot(const std::string& path, std::string& error);

  protected:
    // The tape ran out: headless runs end, windows go on with their own input.
    virtual void tapeEnded() = 0;
    // A `close` step or the window's close button.
    void closeRequested();
    // Called before the process ends (the window closes its resources).
    virtual void shutdown() {}
    // With --record: adds the picture composed for the current retrace to the GIF.
    bool recording() const { return recorder_ != nullptr; }
    void recordFrame(const pc98::ScreenImage& image);

    const Options& options_;
    Tape tape_;
    size_t nextStep_ = 0;
    uint64_t waitUntilRetrace_ = 0;
    bool tapeDone_ = false;
    std::unique_ptr<pc98::ScreenImage> switchOffImage_;
    std::unique_ptr<PlanePicture> switchOffPlanes_; // with --save-planes

  private:
    // --save-planes: the graphics of the screenshot's moment as picture files.
    void savePlanes();
    void finishRecording();

    std::unique_ptr<GifRecorder> recorder_; // --record
};

} // namespace host
