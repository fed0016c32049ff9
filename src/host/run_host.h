// What the headless runner and the window share: the input tape, the deliveries of input to the
// machine (saved with --save-input), the screen kept when the display is switched off,
// screenshots, the --record GIF, and the end of the run (outputs written, the text screen printed
// on the terminal, the process ended).
#pragma once

#include "host/options.h"
#include "host/tape.h"
#include "pc98/machine.h"

#include <memory>
#include <string>

namespace host {

class GifRecorder;
class TapeWriter;
struct PlanePicture;

class RunHost : public pc98::HostLink {
  public:
    // With --record and --save-input, creates their files; when one cannot be created, says so
    // and ends the process with status 2 before anything runs.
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

    // Input for the machine, from the tape or the window: handed to the front panel and, with
    // --save-input, written to the saved tape.
    void deliverKey(pc98::Key key);                               // Key::Stop is the break key
    void deliverCtrl(char letter);                                // 'A'..'Z'
    void deliverText(const std::vector<std::string>& characters); // each one's Shift-JIS bytes
    void deliverByte(uint8_t byte);
    void deliverMove(int x, int y); // clamped to the screen
    void deliverButton(pc98::MouseButton button, bool down);
    // A `close` step, the window's close button, or the end of a headless tape.
    void deliverClose();
    // What was delivered since the last call reaches the program together: one step of the saved
    // tape.
    void endInputBatch();
    // Whether the machine has this button down, as delivered.
    bool buttonDown(pc98::MouseButton button) const;

  protected:
    // The tape ran out: headless runs end, windows go on with their own input.
    virtual void tapeEnded() = 0;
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

    void save(const TapeEvent& event);

    std::unique_ptr<GifRecorder> recorder_; // --record
    std::unique_ptr<TapeWriter> saver_;     // --save-input
    bool buttonsDown_[2] = {false, false};  // left, right
};

} // namespace host
