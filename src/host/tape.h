// The input tape: one step a line, events joined by ';' within a step, '#' comments; read from
// text and written back as text.
#pragma once

#include "pc98/machine.h"

#include <string>
#include <vector>

namespace host {

struct TapeEvent {
    enum class Kind { Key, Ctrl, Text, Byte, Move, Press, Release, Wait, Shot, Close };
    Kind kind = Kind::Key;
    pc98::Key key = pc98::Key::Esc;                     // Key
    char letter = 0;                                    // Ctrl
    std::vector<std::string> chars;                     // Text: each character's Shift-JIS bytes
    int value = 0;                                      // Byte, Wait; Move x
    int y = 0;                                          // Move y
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

// Parses a tape's text; on error returns false with "LINE: message".
bool parseTape(const std::string& text, Tape& tape, std::string& error);
bool loadTapeFile(const std::string& path, Tape& tape, std::string& error);

// One event as a tape line writes it, which parseTape reads back as the same event.
std::string formatEvent(const TapeEvent& event);
// A step's events joined with "; " (a text event, which takes the rest of its line, goes last).
std::string formatStep(const std::vector<TapeEvent>& events);

} // namespace host
