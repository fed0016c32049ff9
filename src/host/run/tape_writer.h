// --save-input: the session's input, written as an input tape while the run goes.
// - Each batch of deliveries is one step. The retraces that pass before it are a `wait` step.
// - A step played from an input tape is written as it was played, its waits as the tape gave
//   them. So the saved tape replays to the same end.
// The tape grows in a temporary file beside its name. It takes the name when the run ends.
// A kept session's tape is written in place instead, each step synced to the disk as it ends.
#pragma once

#include "common/output_file.h"
#include "host/run/tape.h"
#include "pc98/machine.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace host {

class TapeWriter {
  public:
    TapeWriter() = default;
    TapeWriter(const TapeWriter&) = delete;
    TapeWriter& operator=(const TapeWriter&) = delete;

    // Starts the file. It is an OutputFile: finish puts the tape in place.
    // False with "cannot write PATH: reason".
    bool open(const std::string& path, std::string& error);
    // Starts a new file at `path` itself, made private to the user; one already there is refused.
    // Its header and comment lines go in at the first idle. Each step is written, flushed and
    // synced to the disk as it ends. So a process killed or a power cut keeps every step before.
    // False with "cannot write PATH: reason".
    bool openInPlace(const std::string& path, std::string& error);
    // Comment lines (without their '#') written right after the header.
    void setHeaderComments(std::vector<std::string> lines) { comments_ = std::move(lines); }
    // A comment line (without its '#') written now, after the step being gathered.
    void comment(const std::string& text);
    // The machine's pace in the session, which a replay must take too.
    // The default one is not named in the replay's command.
    void setPace(pc98::Pace pace) { pace_ = pace; }
    // The program waits for input with nothing pending. The first such wait after a step is
    // where a replay takes the next step's `wait`, so the retraces are counted from there.
    void idle(uint64_t retrace);
    // An event delivered to the machine at retrace `retrace`, joining the step being gathered.
    // A text event ends its step; so does a retrace passing since the step began.
    void record(const TapeEvent& event, uint64_t retrace);
    // A step of the input tape begins at retrace `retrace`. The events recorded until endStep are
    // written as one step. No wait is counted before it, since the tape's own waits stand for the
    // retraces that passed.
    void beginTapeStep(uint64_t retrace);
    // A `wait` of that step, as played. It is written as it is, however short. A later step may
    // come from elsewhere. The retraces counted before it start at this wait's end.
    void playedWait(int retraces, uint64_t retrace);
    // The batch is complete: the step is written and flushed.
    void endStep();
    // Writes what is left and puts the file in place. False with "cannot write PATH: reason".
    bool finish(std::string& error);

  private:
    void write(const std::string& line);
    // The header and its comments, unless written already.
    void writeHeader();
    // What was written reaches the file, and with a file in place the disk.
    void flush();

    OutputFile out_;
    std::FILE* file_ = nullptr; // out_'s stream while open
    std::string path_;
    bool headerWritten_ = false;
    bool inPlace_ = false; // openInPlace: file_ is the file itself
    std::vector<std::string> comments_;
    pc98::Pace pace_ = pc98::Pace::PC98;
    std::vector<TapeEvent> step_;
    uint64_t stepRetrace_ = 0;
    uint64_t stepWait_ = 0;      // retraces to wait before the step being gathered
    bool idled_ = false;         // the program has waited for input since the last step
    uint64_t idleRetrace_ = 0;   // the retrace of that first wait
    bool tapeStep_ = false;      // the step being gathered comes from the input tape
    uint64_t playedWaitEnd_ = 0; // the retrace at which the last wait played ends
};

// The saved tape's first line: how to replay it. It holds:
// - the seed the session's generator was given (`seeded` false: the program had not seeded it);
// - the machine's pace, when it is not the default.
std::string tapeHeader(const std::string& path, bool seeded, unsigned seed,
                       pc98::Pace pace = pc98::Pace::PC98);

} // namespace host
