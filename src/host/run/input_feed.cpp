// The input feed:
// - the input tape, taken a step at a time at the machine's input waits;
// - headless playback's waits past the tape, answered;
// - the reports of the prompts answered.
#include "host/run/input_feed.h"

#include "common/sjis.h"
#include "host/run/messages.h"
#include "pc98/machine.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace host {
namespace {

// The report of the prompt shown now:
// - the message line, in English from the message table unless the user reads Japanese;
// - while the program reads a text file (a script), that file's name and the line it read last,
//   as a compiler names a line.
// A Japanese prompt may end by naming that file after a colon. The prefix says that already.
std::string promptReport() {
    const std::string shown = shownMessageLine();
    std::string message = reportedMessage(shown);
    std::string dosName;
    unsigned line = 0;
    if (!pc98::textStreamPosition(dosName, line)) return message;
    const std::string name = pc98::sjis::toUtf8(dosName);
    const std::string tail = ":" + name;
    if (message == shown && message.size() > tail.size() &&
        message.compare(message.size() - tail.size(), tail.size(), tail) == 0)
        message.erase(message.size() - tail.size());
    return name + ":" + std::to_string(line) + ": " + message;
}

} // namespace

bool InputFeed::open(std::string& error) {
    if (options_.inputTape.empty()) return true;
    if (!tape_.open(options_.inputTape, error)) return false;
    given_ = true;
    return true;
}

void InputFeed::setTape(Tape tape) {
    tape_.openSteps(std::move(tape));
    given_ = true;
    done_ = false;
}

void InputFeed::setTapeText(const std::string& text, const std::string& name) {
    tape_.openText(text, name);
    given_ = true;
    done_ = false;
}

uint64_t InputFeed::quietUntil() const {
    return (options_.headless || virtualTime_) && !done_ ? waitUntilRetrace_ : 0;
}

// Scripts named: playback, whose prompts come only after an error.
bool InputFeed::playsScripts() const {
    return options_.programArgs.size() > 1;
}

bool InputFeed::answersPrompts() const {
    return options_.headless && playsScripts();
}

// In a window the user answers playback's prompts. Each read of a key past the tape notes the
// prompt shown. The next read (or a file not opened) reports it, since the program has then gone
// on with the answer. A tape's answers are not reported, as headless.
void InputFeed::keyAwaited() {
    if (options_.headless || !playsScripts() || !pastTape()) return;
    reportAnsweredPrompt();
    answeredPrompt_ = promptReport();
}

// The prompt answered last is printed once the program goes on. So the answer that ends the run
// (the end of playback) is not reported.
void InputFeed::reportAnsweredPrompt() {
    if (!answeredPrompt_.empty()) std::fprintf(stderr, "vilo: %s\n", answeredPrompt_.c_str());
    answeredPrompt_.clear();
}

// Headless playback past the end of its tape. The wait is answered with RETURN, as a key press
// would answer it, so every script plays. What the message line shows is reported.
// A wait may come back with the screen unchanged since the last answer. That wait ignores the
// answers: the run then ends as at the end of the tape. So no run answers without end.
InputFeed::Turn InputFeed::answerWait() {
    const uint64_t generation = pc98::screenGeneration();
    if (answered_ && generation == answeredGeneration_) {
        answeredPrompt_.clear();
        return Turn::End;
    }
    answered_ = true;
    answeredGeneration_ = generation;
    reportAnsweredPrompt();
    answeredPrompt_ = promptReport();
    return Turn::Answer;
}

InputFeed::Turn InputFeed::next(TapeStep& step, std::string& failure) {
    failure.clear();
    if (pc98::switchedOff()) return Turn::Nothing; // the way out runs next
    if (done_) return answersPrompts() ? answerWait() : Turn::Nothing;
    if (pc98::retraceCount() < waitUntilRetrace_) return Turn::Nothing;
    std::string tapeError;
    if (!tape_.next(step, tapeError)) {
        done_ = true;
        if (pc98::switchedOff()) return Turn::Nothing; // a signal ended the tape's read
        // An error further on in a tape read as a stream ends the run as the tape's end does.
        if (tape_.failed()) {
            failure = tapeError;
        } else if (answersPrompts()) {
            return answerWait();
        } else if (!options_.headless && playsScripts()) {
            answeredPrompt_ = promptReport(); // the key read began before the tape's end
        }
        return Turn::End;
    }
    // A wait may end past the last retrace the machine's clock reaches. It ends the run as an
    // error in the tape does, before anything of its step is played.
    for (const TapeEvent& e : step.events) {
        if (e.kind != TapeEvent::Kind::Wait ||
            pc98::retraceCount() + static_cast<uint64_t>(e.retraces) <= pc98::lastRetrace)
            continue;
        done_ = true;
        failure = where(step.line) + ": wait " + std::to_string(e.retraces) +
                  " would end after retrace " + std::to_string(pc98::lastRetrace) +
                  ", the last the machine's clock reaches";
        return Turn::End;
    }
    return Turn::Step;
}

} // namespace host
