// The input a run takes at the machine's input waits:
// - the steps of the input tape, as the tape's waits let them through;
// - headless playback's answers to the waits past the end of its tape;
// - the reports of the prompts answered: the message line of each wait answered, printed once the
//   program has gone on.
// It decides what the next input is. The machine link delivers it.
#pragma once

#include "host/run/options.h"
#include "host/run/tape.h"

#include <cstdint>
#include <string>

namespace host {

class InputFeed {
  public:
    explicit InputFeed(const Options& options) : options_(options) {}

    // Opens --input's tape, when there is one; false with a one-line message.
    bool open(std::string& error);
    // The input tape to play, instead of --input's (tests and benchmarks).
    void setTape(Tape tape);
    // A tape's text to play, read as a stream as --input reads a pipe. `name` begins its errors.
    void setTapeText(const std::string& text, const std::string& name);

    // What the machine's wait for input gets next.
    enum class Turn {
        Nothing, // nothing yet: the tape's wait goes on, or the machine is switched off
        Step,    // a step of the tape to play
        Answer,  // headless playback past its tape: the wait is answered with RETURN
        End,     // the tape has ended (or failed: `failure` says how)
    };
    Turn next(TapeStep& step, std::string& failure);
    // Where a line of the tape is, to begin a report of its step: "TAPE:LINE".
    std::string where(int line) const { return tape_.where(line); }
    // A `wait` of the step played: nothing more comes from the tape before this retrace.
    void waitUntil(uint64_t retrace) { waitUntilRetrace_ = retrace; }

    // Whether the tape asks for an undo or a redo, as far as is known before it is played.
    bool undoes() const { return tape_.undoes(); }
    // The tape has ended (or failed).
    bool done() const { return done_; }
    // Headless, nothing comes from the tape before its wait ends. So the machine may sleep until
    // then. 0 when that is not known.
    uint64_t quietUntil() const;
    // A real-time host plays its tape in virtual time, as headless does, before it goes live.
    void playInVirtualTime(bool on) { virtualTime_ = on; }

    // The machine has begun a read of a key: a window's playback notes the prompt it answers.
    void keyAwaited();
    // Prints the report of the prompt answered last, if it is still unreported.
    void reportAnsweredPrompt();

  private:
    bool playsScripts() const;
    // Headless with scripts named: waits past the end of the tape are answered.
    bool answersPrompts() const;
    Turn answerWait();
    // The tape has run out, or there is none.
    bool pastTape() const { return done_ || !given_; }

    const Options& options_;
    TapeReader tape_;
    bool given_ = false; // --input, setTape or setTapeText
    bool done_ = false;
    bool virtualTime_ = false; // playInVirtualTime
    uint64_t waitUntilRetrace_ = 0;
    // The report of the wait answered last (headless) or of the key read last (a window),
    // unreported.
    std::string answeredPrompt_;
    bool answered_ = false;           // a wait has been answered
    uint64_t answeredGeneration_ = 0; // the screen's change count at the last answer
};

} // namespace host
