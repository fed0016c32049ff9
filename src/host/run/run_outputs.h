// The run's outputs. They are opened before the run, each written beside its name. They are
// finished and put in place at its end.
//
// | output            | option        |
// |-------------------|---------------|
// | the screenshot    | --screenshot  |
// | the picture files | --save-planes |
// | the GIF           | --record      |
// | the trace         | --trace       |
// | the console log   | --console-log |
// | the saved tape    | --save-input  |
//
// Also:
// - the screen kept for them at each display switch-off;
// - the text screen printed on the terminal at the end;
// - whether any output failed.
#pragma once

#include "host/run/options.h"
#include "pc98/machine.h"

#include <cstdio>
#include <memory>
#include <string>

namespace host {

class GifRecorder;
class OutputFile;
class TapeWriter;
struct PlanePicture;

class RunOutputs {
  public:
    explicit RunOutputs(const Options& options);
    ~RunOutputs();

    // Starts every output the options ask for. False with a one-line message when one cannot be
    // created.
    bool open(std::string& error);
    // The streams lent to the machine (nullptr when not asked for).
    std::FILE* traceStream() const;
    std::FILE* consoleLogStream() const;
    // With --save-input: the tape being saved; nullptr otherwise.
    TapeWriter* tapeWriter() const { return tapeWriter_.get(); }

    // With --record: adds the picture composed for the current retrace to the GIF.
    bool recording() const { return recorder_ != nullptr; }
    void recordFrame(const pc98::ScreenImage& image);
    // The display was switched off. The screen then is what the screenshot, the picture files and
    // the GIF's last picture show, unless it is switched on again.
    void displaySwitchedOff();
    // Saves the screen as it is now to a PNG, blinking text lit. False on failure.
    static bool saveScreenshot(const std::string& path, std::string& error);
    // The run's last screen, as --screenshot saves it. It is the screen as the display was
    // switched off for the last time. If it was switched on again afterwards, or never switched
    // off, it is the screen as it is. Without --screenshot, only a host that asked for it with
    // keepLastScreen (before the run) gets the switch-off's screen.
    void composeLastScreen(pc98::ScreenImage& image) const;
    void keepLastScreen() { keepLastScreen_ = true; }

    // An output failed. The message is printed and the run will end with status 2.
    void failed(const std::string& message);
    bool anyFailed() const { return failed_; }
    // The end of the run: every output written and put in place. A failure is reported.
    void finish();
    // The text screen left after the run, printed on the standard output (an output too).
    void printTextScreen();

  private:
    // --save-planes: the graphics of the screenshot's moment as picture files.
    void savePlanes();
    void finishRecording();

    const Options& options_;
    std::unique_ptr<GifRecorder> recorder_;  // --record
    std::unique_ptr<TapeWriter> tapeWriter_; // --save-input
    std::unique_ptr<OutputFile> trace_, consoleLog_, screenshot_;
    std::unique_ptr<OutputFile[]> planeFiles_; // --save-planes: B1, R1, G1, E1, ALG
    // The screen at the last display switch-off: as a screenshot shows it. Also its retrace's
    // phases (with --record) and its graphics (with --save-planes).
    std::unique_ptr<pc98::ScreenImage> switchOffImage_;
    bool keepLastScreen_ = false; // a host shows the last screen when the run ends
    std::unique_ptr<pc98::ScreenImage> switchOffFrame_;
    std::unique_ptr<PlanePicture> switchOffPlanes_;
    bool failed_ = false;
};

} // namespace host
