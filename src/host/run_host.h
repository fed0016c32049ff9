// What the headless runner and the window share: the input tape, the deliveries of input to the
// machine (saved with --save-input), the screen kept when the display is switched off,
// screenshots, the outputs (--record, --trace, --console-log, --screenshot, --save-planes) and the
// end of the run (outputs put in place, the text screen printed on the terminal, the process
// ended with status 2 when an output failed).
#pragma once

#include "host/options.h"
#include "host/tape.h"
#include "pc98/machine.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace host {

class GifRecorder;
class OutputFile;
class TapeWriter;
struct PlanePicture;

class RunHost : public pc98::HostLink {
  public:
    explicit RunHost(const Options& options);
    ~RunHost() override;

    // Opens the input tape and starts every output the options ask for (each written beside its
    // name until the run ends). False with a one-line message when one cannot be read or created;
    // main then ends with status 2 before anything runs.
    bool openFiles(std::string& error);
    // The machine's configuration: the options' with the trace and console log streams.
    pc98::Config machineConfig() const;

    bool inputIdle() override;
    // A window past the end of its tape may sleep through frames that show nothing new.
    bool idleMayLast() override { return tapeDone_ && !options_.headless; }
    uint64_t quietUntil() override;
    void displaySwitchedOff() override;
    // Each file DOS could not open is reported once on standard error.
    void fileNotOpened(const std::string& dosName, int dosError) override;
    void keyAwaited() override;
    [[noreturn]] void terminate(int status) override;

    // The input tape to play, instead of --input's (tests and benchmarks).
    void setTape(Tape tape);
    // A tape's text to play, read as a stream as --input reads a pipe (`name` begins its errors).
    void setTapeText(const std::string& text, const std::string& name);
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
    // A tape's `shot`: the screen saved to `path`.
    virtual bool takeShot(const std::string& path, std::string& error) {
        return saveScreenshot(path, error);
    }
    // An output failed: the message is printed and the run will end with status 2.
    void outputFailed(const std::string& message);

    const Options& options_;
    TapeReader tape_;
    uint64_t waitUntilRetrace_ = 0;
    bool tapeDone_ = false;
    std::unique_ptr<pc98::ScreenImage> switchOffImage_;
    std::unique_ptr<PlanePicture> switchOffPlanes_; // with --save-planes

  private:
    // --save-planes: the graphics of the screenshot's moment as picture files.
    void savePlanes();
    void finishRecording();

    void save(const TapeEvent& event);
    bool playsScripts() const;
    // Headless with scripts named: waits past the end of the tape are answered.
    bool answersPrompts() const;
    bool answerWait();
    void reportAnsweredPrompt();
    // The tape has run out, or there is none.
    bool pastTape() const;

    bool tapeGiven_ = false; // --input, setTape or setTapeText
    // The report of the wait answered last (headless) or of the key read last (a window),
    // unreported.
    std::string answeredPrompt_;
    bool answered_ = false;           // a wait has been answered
    uint64_t answeredGeneration_ = 0; // the screen's change count at the last answer
    std::set<std::string> notOpened_; // DOS names already reported

    std::unique_ptr<GifRecorder> recorder_; // --record
    // With --record: the screen at the last display switch-off, in its retrace's phases.
    std::unique_ptr<pc98::ScreenImage> switchOffFrame_;
    std::unique_ptr<TapeWriter> saver_; // --save-input
    std::unique_ptr<OutputFile> trace_, consoleLog_, screenshot_;
    std::unique_ptr<OutputFile[]> planeFiles_; // --save-planes: B1, R1, G1, E1, ALG
    bool outputFailed_ = false;
    bool buttonsDown_[2] = {false, false}; // left, right
};

} // namespace host
