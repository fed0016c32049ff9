// The input tape: one step a line, events joined by ';' within a step, '#' comments.
// It is read from text and written back as text.
#pragma once

#include "pc98/machine.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace host {

struct TapeEvent {
    enum class Kind { Key, Ctrl, Text, Byte, Move, Press, Release, Wait, Shot, Close, Undo, Redo };
    Kind kind = Kind::Key;
    pc98::Key key = pc98::Key::Esc;                     // Key
    char letter = 0;                                    // Ctrl
    std::vector<std::string> chars;                     // Text: each character's Shift-JIS bytes
    uint8_t byte = 0;                                   // Byte
    int x = 0, y = 0;                                   // Move
    int retraces = 0;                                   // Wait
    pc98::MouseButton button = pc98::MouseButton::Left; // Press, Release
    std::string path;                                   // Shot
};

// The longest `wait` a tape may hold, in retraces.
constexpr int maxTapeWait = 1000000;

struct TapeStep {
    int line = 0;
    std::vector<TapeEvent> events;
};

struct Tape {
    std::vector<TapeStep> steps;
};

// The longest line a tape may hold, in bytes. A longer one is an error. So reading a tape never
// holds more than this much of it.
constexpr size_t maxTapeLine = 65536;

// A tape read as a stream, one step at a time as the run takes them. No more than a line is held.
// - A tape in a regular file is first read through once for errors. A shot into a folder that
//   does not exist is one of them. So they are reported before anything runs.
// - A pipe or a device is read once. An error in it is found when the run reaches it.
class TapeReader {
  public:
    // False with one of these messages:
    // - "cannot read the input tape PATH: reason" (a directory, a missing file);
    // - "PATH:LINE: message" for an error found ahead. A shot's is
    //   "PATH:LINE: cannot write FILE: reason".
    bool open(const std::string& path, std::string& error);
    // A tape held as text; errors are found as they are reached. `name` prefixes its messages.
    void openText(const std::string& text, const std::string& name = "");
    // Steps already parsed or made (tests and benchmarks).
    void openSteps(Tape tape);
    // The next step with events. False at the end of the tape, or on an error. On an error,
    // `error` is "NAME:LINE: message" ("LINE: message" for unnamed text) and failed() is true.
    bool next(TapeStep& step, std::string& error);
    bool failed() const { return failed_; }
    // Whether the tape holds an `undo` or a `redo`, as far as it is known before it is played:
    // a file's, text's and steps' are; a pipe's are not.
    bool undoes() const { return undoes_; }
    // Where a line of this tape is, for the reports of its errors found before and during the
    // run alike: "NAME:LINE", or "LINE" for unnamed text.
    std::string where(int line) const;

  private:
    void noteUndoes(const TapeStep& step);

    std::unique_ptr<std::istream> in_;
    Tape held_; // openSteps
    size_t nextHeld_ = 0;
    std::string name_;
    int line_ = 0;
    bool failed_ = false;
    bool undoes_ = false;
};

// Parses a tape's text. On error returns false with "LINE: message".
bool parseTape(const std::string& text, Tape& tape, std::string& error);

// One event as a tape line writes it. parseTape reads it back as the same event.
std::string formatEvent(const TapeEvent& event);
// A step's events joined with "; ". A text event takes the rest of its line, so it goes last.
std::string formatStep(const std::vector<TapeEvent>& events);

} // namespace host
