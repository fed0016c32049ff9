// Reading and writing input tapes.
// - A step is one line.
// - `;` joins events of the same step.
// - `#` starts a comment.
// - `text` takes the rest of its line literally, so it ends its step.
// Tapes are read line by line as the run goes, a line at most maxTapeLine bytes.
#include "host/run/tape.h"

#include "common/output_file.h"
#include "common/sjis.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace host {
namespace {

using pc98::Key;

struct KeyName {
    const char* name;
    Key key;
};
// Read both ways: parseEvent looks up by name, formatEvent by key. Names must be upper case here,
// since parseEvent raises the tape's word before comparing. The first match wins, so a second name
// for the same key would be read but not written back.
constexpr KeyName keyNames[] = {
    {"F1", Key::F1},
    {"F2", Key::F2},
    {"F3", Key::F3},
    {"F4", Key::F4},
    {"F5", Key::F5},
    {"F6", Key::F6},
    {"F7", Key::F7},
    {"F8", Key::F8},
    {"F9", Key::F9},
    {"F10", Key::F10},
    {"SHIFT+F1", Key::ShiftF1},
    {"SHIFT+F2", Key::ShiftF2},
    {"SHIFT+F3", Key::ShiftF3},
    {"SHIFT+F4", Key::ShiftF4},
    {"SHIFT+F5", Key::ShiftF5},
    {"SHIFT+F6", Key::ShiftF6},
    {"SHIFT+F7", Key::ShiftF7},
    {"SHIFT+F8", Key::ShiftF8},
    {"SHIFT+F9", Key::ShiftF9},
    {"SHIFT+F10", Key::ShiftF10},
    {"ESC", Key::Esc},
    {"RETURN", Key::Return},
    {"BS", Key::Bs},
    {"TAB", Key::Tab},
    {"SPACE", Key::Space},
    {"INS", Key::Ins},
    {"DEL", Key::Del},
    {"UP", Key::Up},
    {"DOWN", Key::Down},
    {"LEFT", Key::Left},
    {"RIGHT", Key::Right},
    {"HOME", Key::HomeClr},
    {"SHIFT+HOME", Key::ShiftHomeClr},
    {"HELP", Key::Help},
    {"ROLLUP", Key::RollUp},
    {"ROLLDOWN", Key::RollDown},
    {"STOP", Key::Stop},
};

std::string upper(std::string s) {
    // toupper is undefined for negative values, which a signed char gives for bytes above 127, so
    // each byte goes through unsigned char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The whole word must be a number. A value too large for long comes back from strtol as the
// nearest limit, so callers must check the range, and they do.
bool parseInt(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    // Base 16 is taken only with at least one character after the prefix: "0x1B" gives 27, while a
    // bare "0x" is read as decimal, stops at the x and fails. Base 10 is explicit, so "010" is ten
    // and not octal.
    int base = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? 16 : 10;
    value = std::strtol(text.c_str(), &end, base);
    // The second condition refuses what strtol would accept in decimal, such as a leading plus
    // sign. A lone "-" passes it but fails the first, as nothing is converted.
    return *end == '\0' &&
           !(base == 10 && !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-'));
}

// One event other than `text`. False with a message.
bool parseEvent(const std::string& source, TapeEvent& event, std::string& error) {
    std::vector<std::string> w = words(source);
    const std::string verb = w.empty() ? "" : w[0];
    // The verb is itself the first word, hence n + 1. On a mismatch the message is set here, so
    // callers just return false.
    auto count = [&](size_t n) {
        if (w.size() == n + 1) return true;
        error = "'" + verb + "' takes " + std::to_string(n) + (n == 1 ? " argument" : " arguments");
        return false;
    };
    if (verb == "key") {
        if (!count(1)) return false;
        std::string name = upper(w[1]);
        // Control keys follow a pattern instead of having table entries: "ctrl+s" becomes
        // "CTRL+S", six characters, and gives the letter 'S'. Key names ignore case; verbs and
        // button names do not.
        if (name.size() == 6 && name.compare(0, 5, "CTRL+") == 0 && name[5] >= 'A' &&
            name[5] <= 'Z') {
            event.kind = TapeEvent::Kind::Ctrl;
            event.letter = name[5];
            return true;
        }
        for (const KeyName& k : keyNames) {
            if (name == k.name) {
                event.kind = TapeEvent::Kind::Key;
                event.key = k.key;
                return true;
            }
        }
        error = "unknown key " + w[1];
        return false;
    }
    if (verb == "byte") {
        long v = 0;
        if (!count(1)) return false;
        if (!parseInt(w[1], v) || v < 0 || v > 255) {
            error = "byte needs a value from 0 to 255 (decimal or 0x hex): " + w[1];
            return false;
        }
        event.kind = TapeEvent::Kind::Byte;
        event.byte = static_cast<uint8_t>(v);
        return true;
    }
    if (verb == "move") {
        long x = 0, y = 0;
        if (!count(2)) return false;
        // The limits are tested while the values are still long, so the casts to int below cannot
        // lose anything.
        if (!parseInt(w[1], x) || !parseInt(w[2], y) || x < 0 || x > 639 || y < 0 || y > 399) {
            error = "move needs X 0-639 and Y 0-399";
            return false;
        }
        event.kind = TapeEvent::Kind::Move;
        event.x = static_cast<int>(x);
        event.y = static_cast<int>(y);
        return true;
    }
    if (verb == "press" || verb == "release") {
        if (!count(1)) return false;
        if (w[1] != "left" && w[1] != "right") {
            error = verb + " needs left or right";
            return false;
        }
        event.kind = verb == "press" ? TapeEvent::Kind::Press : TapeEvent::Kind::Release;
        event.button = w[1] == "left" ? pc98::MouseButton::Left : pc98::MouseButton::Right;
        return true;
    }
    if (verb == "wait") {
        long n = 0;
        if (!count(1)) return false;
        if (!parseInt(w[1], n) || n < 0 || n > maxTapeWait) {
            error = "wait needs a number of retraces from 0 to " + std::to_string(maxTapeWait);
            return false;
        }
        event.kind = TapeEvent::Kind::Wait;
        event.retraces = static_cast<int>(n);
        return true;
    }
    if (verb == "shot") {
        if (!count(1)) return false;
        std::string problem;
        // The path is a single word of the line: a space in it fails the count above, and
        // parseLine has already cut the event at any ';' or '#'.
        if (!checkOutputName(w[1], ".png", problem)) {
            error = "shot " + problem;
            return false;
        }
        event.kind = TapeEvent::Kind::Shot;
        event.path = w[1];
        return true;
    }
    if (verb == "close" || verb == "undo" || verb == "redo") {
        if (!count(0)) return false;
        event.kind = verb == "close"  ? TapeEvent::Kind::Close
                     : verb == "undo" ? TapeEvent::Kind::Undo
                                      : TapeEvent::Kind::Redo;
        return true;
    }
    // An empty verb comes from two separators in a row or a leading one, as in "key F1;; key F2".
    // A separator at the very end of a line is accepted, because parseLine stops before asking for
    // another event.
    error = verb.empty() ? "empty event" : "unknown step '" + verb + "'";
    return false;
}

// Appends the line's events to the step in order. A blank or comment line succeeds with no events,
// and TapeReader::next skips it. On an error the events before it stay in the step.
bool parseLine(const std::string& line, TapeStep& step, std::string& error) {
    size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        if (pos >= line.size() || line[pos] == '#') break;
        // The word must stand alone, so "textual" goes on to parseEvent and is refused there. This
        // test comes before the search for ';' and '#', which are ordinary characters within a
        // text.
        if (line.compare(pos, 4, "text") == 0 &&
            (pos + 4 == line.size() || line[pos + 4] == ' ' || line[pos + 4] == '\t')) {
            // Exactly one separator is dropped, so "text  a" with two spaces keeps the second. The
            // length test covers a bare "text", where substr would throw for a start beyond the
            // end of the line.
            std::string rest = pos + 5 <= line.size() ? line.substr(pos + 5) : "";
            TapeEvent event;
            event.kind = TapeEvent::Kind::Text;
            int unencodable = 0;
            event.chars = pc98::sjis::charactersFromUtf8(rest, unencodable);
            if (unencodable) {
                error = "text has characters without a Shift-JIS code";
                return false;
            }
            step.events.push_back(std::move(event));
            return true;
        }
        size_t end = line.find_first_of(";#", pos);
        std::string source =
            line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        TapeEvent event;
        if (!parseEvent(source, event, error)) return false;
        step.events.push_back(std::move(event));
        // A '#' ends the line even right after an event, with no space before it. Only ';' leads
        // on to another event.
        if (end == std::string::npos || line[end] == '#') break;
        pos = end + 1;
    }
    return true;
}

} // namespace

// The inverse of parseLine for one event. Only the fields that belong to the event's kind are
// read.
std::string formatEvent(const TapeEvent& event) {
    using Kind = TapeEvent::Kind;
    const auto buttonName = [&] {
        return event.button == pc98::MouseButton::Left ? "left" : "right";
    };
    switch (event.kind) {
    case Kind::Key:
        for (const KeyName& k : keyNames)
            if (k.key == event.key) return std::string("key ") + k.name;
        // Reached only for a key that has no entry in keyNames; parseEvent never makes such an
        // event.
        return "key ?";
    case Kind::Ctrl: return std::string("key CTRL+") + event.letter;
    case Kind::Text: {
        // The single space is the separator parseLine drops, so spaces at the start of the text
        // itself survive the round trip.
        std::string out = "text ";
        for (const std::string& c : event.chars) out += pc98::sjis::toUtf8(c);
        return out;
    }
    case Kind::Byte: return "byte " + std::to_string(event.byte);
    case Kind::Move: return "move " + std::to_string(event.x) + " " + std::to_string(event.y);
    case Kind::Press: return std::string("press ") + buttonName();
    case Kind::Release: return std::string("release ") + buttonName();
    case Kind::Wait: return "wait " + std::to_string(event.retraces);
    case Kind::Shot: return "shot " + event.path;
    case Kind::Close: return "close";
    case Kind::Undo: return "undo";
    case Kind::Redo: return "redo";
    }
    return "";
}

std::string formatStep(const std::vector<TapeEvent>& events) {
    std::string line;
    for (const TapeEvent& e : events) {
        // An empty line means the first event, since every kind is written as at least one word.
        // F1 and then a wait of 10 give "key F1; wait 10".
        if (!line.empty()) line += "; ";
        line += formatEvent(e);
    }
    return line;
}

namespace {

// A tape that is no ordinary file (a pipe, a terminal, a device), read through its descriptor.
// A read may be interrupted by a signal that switched the machine off. That ends the tape, so a
// run waiting for the next line of a pipe ends at once. Other interrupted reads are taken up
// again.
class DescriptorBuffer : public std::streambuf {
  public:
    // Takes over the descriptor: the destructor closes it.
    explicit DescriptorBuffer(int fd) : fd_(fd) {}
    ~DescriptorBuffer() override {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

  protected:
    // Called when the buffered bytes are used up. A read returns what has arrived without waiting
    // to fill the block, so a short line from a pipe can be played at once.
    int_type underflow() override {
        for (;;) {
            const ssize_t n = ::read(fd_, data_, sizeof data_);
            if (n > 0) {
                setg(data_, data_, data_ + n);
                // to_int_type keeps a byte of 0xFF distinct from the end of input.
                return traits_type::to_int_type(data_[0]);
            }
            if (n < 0 && errno == EINTR && !pc98::switchedOff()) continue;
            return traits_type::eof();
        }
    }

  private:
    int fd_;
    char data_[4096];
};

class DescriptorStream : public std::istream {
  public:
    // The base class is constructed before buffer_, so it starts without a buffer and is given one
    // in the body. Setting it also clears the error state that a null buffer leaves.
    explicit DescriptorStream(int fd) : std::istream(nullptr), buffer_(fd) { rdbuf(&buffer_); }

  private:
    DescriptorBuffer buffer_;
};

} // namespace

// Only ever sets the flag, so each way of opening a tape clears it first.
void TapeReader::noteUndoes(const TapeStep& step) {
    for (const TapeEvent& e : step.events)
        if (e.kind == TapeEvent::Kind::Undo || e.kind == TapeEvent::Kind::Redo) undoes_ = true;
}

bool TapeReader::open(const std::string& path, std::string& error) {
    in_.reset();
    held_ = Tape{};
    name_ = path;
    line_ = 0;
    failed_ = false;
    undoes_ = false;
    struct stat st;
    const bool known = ::stat(path.c_str(), &st) == 0;
    // Opening a directory for reading can succeed and fail only at the first read, so it is
    // refused by name here.
    if (known && S_ISDIR(st.st_mode)) {
        error = "cannot read the input tape " + path + ": " + std::strerror(EISDIR);
        return false;
    }
    // A path that stat could not examine also goes this way, so that the failing open supplies the
    // reason. The order of the test matters: st is filled in only when known is true.
    if (!known || !S_ISREG(st.st_mode)) {
        // The open of a FIFO waits for its writer. A signal that switches the machine off ends
        // that wait: the tape is then empty, and the run ends as a signal ends it elsewhere.
        int fd = -1;
        do {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR && !pc98::switchedOff());
        if (fd < 0 && errno == EINTR) {
            in_ = std::make_unique<std::istringstream>();
            return true;
        }
        if (fd < 0) {
            error = "cannot read the input tape " + path + ": " + std::strerror(errno);
            return false;
        }
        // The stream owns the descriptor from here. Nothing is read ahead, so undoes_ stays false
        // for such a tape.
        in_ = std::make_unique<DescriptorStream>(fd);
        return true;
    }
    // Read through once for errors, then from the start for the run.
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass opens the file afresh and restarts the line count, so the run reports
        // the same line numbers as the check did.
        in_ = std::make_unique<std::ifstream>(path, std::ios::binary);
        line_ = 0;
        if (!*in_) {
            error = "cannot read the input tape " + path + ": " + std::strerror(errno);
            return false;
        }
        if (pass == 1) break;
        // A shot whose folder is missing would fail only when the run reaches it.
        TapeStep step;
        // The check uses the same next() as the run, so both accept the same lines.
        while (next(step, error)) {
            noteUndoes(step);
            for (const TapeEvent& e : step.events) {
                if (e.kind != TapeEvent::Kind::Shot || checkOutputPlace(e.path, error)) continue;
                error = where(step.line) + ": " + error;
                // With no stream and no held steps, next() has nothing to give after this failure.
                in_.reset();
                return false;
            }
        }
        // The loop above ends both at the end of the tape and on an error; failed_ tells them
        // apart, and next() has already set the message.
        if (failed_) return false;
    }
    return true;
}

void TapeReader::openText(const std::string& text, const std::string& name) {
    // Read through once for an undo; its errors are found as the run reaches them.
    undoes_ = false;
    in_ = std::make_unique<std::istringstream>(text);
    failed_ = false;
    TapeStep step;
    // Dropped after the scan. An undo beyond the first bad line goes unnoticed, but the run cannot
    // get past that line either.
    std::string error;
    while (next(step, error)) noteUndoes(step);
    in_ = std::make_unique<std::istringstream>(text);
    held_ = Tape{};
    name_ = name;
    line_ = 0;
    // The scan may have set this, and next() would then refuse every step.
    failed_ = false;
}

void TapeReader::openSteps(Tape tape) {
    // Having no stream is what makes next() hand out the held steps.
    in_.reset();
    held_ = std::move(tape);
    nextHeld_ = 0;
    name_.clear();
    failed_ = false;
    undoes_ = false;
    for (const TapeStep& step : held_.steps) noteUndoes(step);
}

std::string TapeReader::where(int line) const {
    return (name_.empty() ? "" : name_ + ":") + std::to_string(line);
}

// Held steps come first when there is no stream; otherwise lines are read until one has events.
// After an error each call returns false without setting the message again.
bool TapeReader::next(TapeStep& step, std::string& error) {
    if (!in_ && nextHeld_ < held_.steps.size()) {
        step = held_.steps[nextHeld_++];
        return true;
    }
    if (!in_ || failed_) return false;
    // Taking bytes straight from the buffer lets the length be checked before each one is stored,
    // so an endless line cannot fill memory.
    std::streambuf* buffer = in_->rdbuf();
    std::string line;
    for (;;) {
        line.clear();
        int c = 0;
        // Tells a last line without a newline from the end after a final newline: "key F1\nkey F2"
        // holds two lines, and a newline after F2 adds no third.
        bool any = false;
        while ((c = buffer->sbumpc()) != std::char_traits<char>::eof() && c != '\n') {
            any = true;
            // A line of exactly maxTapeLine bytes passes; the next byte that is not a newline
            // fails. A carriage return counts too. line_ still numbers the previous line here,
            // hence the + 1 in the message.
            if (line.size() >= maxTapeLine) {
                failed_ = true;
                error = where(line_ + 1) + ": a line longer than " + std::to_string(maxTapeLine) +
                        " bytes";
                return false;
            }
            line += static_cast<char>(c);
        }
        if (c == std::char_traits<char>::eof() && !any) return false;
        ++line_;
        // Accepts lines ending in CR LF. Left in place, the carriage return would become part of a
        // `text` event.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        step = TapeStep{};
        step.line = line_;
        std::string message;
        if (!parseLine(line, step, message)) {
            failed_ = true;
            error = where(line_) + ": " + message;
            return false;
        }
        if (!step.events.empty()) return true;
        // A last line with no events and no newline ends the tape here, without another read from
        // a pipe or terminal.
        if (c == std::char_traits<char>::eof()) return false;
    }
}

// On an error the tape keeps the steps before the bad line. The step can be moved from because
// next() starts a new one for each line.
bool parseTape(const std::string& text, Tape& tape, std::string& error) {
    tape = Tape{};
    TapeReader reader;
    reader.openText(text);
    TapeStep step;
    while (reader.next(step, error)) tape.steps.push_back(std::move(step));
    return !reader.failed();
}

} // namespace host
