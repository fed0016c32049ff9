// What the headless runner and the window share:
// - one run's input feed: the tape, headless playback's answers, the reports of prompts answered;
// - its outputs;
// - the link to the machine that joins them.
// The run's files are opened before the machine is switched on.
#pragma once

#include "host/run/input_feed.h"
#include "host/run/machine_link.h"
#include "host/run/options.h"
#include "host/run/run_outputs.h"
#include "host/run/tape.h"
#include "pc98/machine.h"

#include <string>
#include <utility>

namespace host {

// The feed and the outputs, made before the link that refers to them.
struct RunParts {
    explicit RunParts(const Options& options) : feed(options), outputs(options) {}
    InputFeed feed;
    RunOutputs outputs;
};

class RunHost : private RunParts, public MachineLink {
  public:
    explicit RunHost(const Options& options)
        : RunParts(options), MachineLink(options, feed, outputs) {}

    // Opens the input tape and starts every output the options ask for. Each is written beside its
    // name until the run ends. False with a one-line message when one cannot be read or created.
    // main then ends with status 2 before anything runs.
    bool openFiles(std::string& error) { return feed.open(error) && outputs.open(error); }
    // The machine's configuration: the options' with the trace and console log streams.
    pc98::Config machineConfig() const;

    // The input tape to play, instead of --input's (tests and benchmarks).
    void setTape(Tape tape) { feed.setTape(std::move(tape)); }
    // A tape's text to play, read as a stream as --input reads a pipe. `name` begins its errors.
    void setTapeText(const std::string& text, const std::string& name) {
        feed.setTapeText(text, name);
    }
    // The tape set before the run (--resume's) is played first in virtual time, with nothing shown
    // or sounded, and the host then goes live. A headless host plays every tape so.
    virtual void catchUpWithTape() {}
    // Saves the screen as it is now to a PNG, blinking text lit. False on failure.
    static bool saveScreenshot(const std::string& path, std::string& error) {
        return RunOutputs::saveScreenshot(path, error);
    }

  protected:
    // With --record: adds the picture composed for the current retrace to the GIF.
    bool recording() const { return outputs.recording(); }
    void recordFrame(const pc98::ScreenImage& image) { outputs.recordFrame(image); }
    // The run's last screen, as --screenshot saves it.
    void composeLastScreen(pc98::ScreenImage& image) const { outputs.composeLastScreen(image); }
    void keepLastScreen() { outputs.keepLastScreen(); }
};

} // namespace host
