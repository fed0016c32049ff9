// Writing the session's input as an input tape (--save-input):
// - steps gathered from the deliveries of one batch;
// - waits counted in retraces from where a replay would take them;
// - a header line with the seed;
// - every step flushed. So a session that crashes still leaves its tape, in the temporary file
//   beside the name. A normal end puts it in place. A kept session's file is in place from the
//   start, and each step is synced to the disk.
#include "host/run/tape_writer.h"

#include "pc98/machine.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace host {
namespace {

// A path as one word of a shell command. It is quoted when it holds anything but plain characters.
std::string shellWord(const std::string& path) {
    bool plain = !path.empty();
    for (char c : path)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_./+-,:=@%", c)))
            plain = false;
    if (plain) return path;
    std::string out = "'";
    for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

std::string tapeHeader(const std::string& path, bool seeded, unsigned seed, pc98::Pace pace) {
    std::string line = "# vilo input tape; ";
    if (seeded)
        line += "replay: vilo --headless --seed " + std::to_string(seed);
    else
        line += "the program had not seeded its random generator; replay: vilo --headless";
    if (pace == pc98::Pace::Off) line += " --pace off";
    return line + " --input " + shellWord(path);
}

bool TapeWriter::open(const std::string& path, std::string& error) {
    if (!out_.open(path, error)) return false;
    file_ = out_.stream();
    path_ = path;
    return true;
}

bool TapeWriter::openInPlace(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    file_ = file;
    path_ = path;
    inPlace_ = true;
    return true;
}

void TapeWriter::comment(const std::string& text) {
    if (!file_) return;
    endStep();
    write("#" + text);
    flush();
}

void TapeWriter::flush() {
    std::fflush(file_);
    if (inPlace_) ::fdatasync(::fileno(file_));
}

// A file in place gets its header at the first idle, where the program has seeded its generator.
// So a session cut off before its first input still says how to replay it.
void TapeWriter::idle(uint64_t retrace) {
    endStep();
    if (inPlace_ && file_ && !headerWritten_) {
        writeHeader();
        flush();
    }
    if (idled_) return;
    idled_ = true;
    idleRetrace_ = retrace;
}

void TapeWriter::record(const TapeEvent& event, uint64_t retrace) {
    if (!file_) return;
    if (tapeStep_) {
        step_.push_back(event);
        return;
    }
    if (!step_.empty() && retrace != stepRetrace_) endStep();
    if (step_.empty()) {
        // A replay takes this step at the first input wait after the previous one. It takes it
        // once the retraces counted from that wait have passed. They count from the end of a wait
        // played there, if any. Without such a wait it comes at the next.
        const uint64_t from = std::max(idleRetrace_, playedWaitEnd_);
        stepWait_ = idled_ && retrace > from ? retrace - from : 0;
        stepRetrace_ = retrace;
        idled_ = false;
    }
    step_.push_back(event);
    if (event.kind == TapeEvent::Kind::Text) endStep();
}

void TapeWriter::beginTapeStep(uint64_t retrace) {
    if (!file_) return;
    endStep();
    tapeStep_ = true;
    stepWait_ = 0;
    stepRetrace_ = retrace;
    idled_ = false;
}

void TapeWriter::playedWait(int retraces, uint64_t retrace) {
    TapeEvent wait;
    wait.kind = TapeEvent::Kind::Wait;
    wait.retraces = retraces;
    record(wait, retrace);
    playedWaitEnd_ = retrace + static_cast<uint64_t>(retraces);
}

void TapeWriter::endStep() {
    tapeStep_ = false;
    if (!file_ || step_.empty()) return;
    // Waits longer than a tape's wait may be are written as several.
    for (uint64_t rest = stepWait_; rest > 0;) {
        const uint64_t n = std::min<uint64_t>(rest, maxTapeWait);
        write("wait " + std::to_string(n));
        rest -= n;
    }
    write(formatStep(step_));
    step_.clear();
    flush();
}

// The header goes before the first step, by when the program has seeded its generator.
void TapeWriter::write(const std::string& line) {
    writeHeader();
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
}

void TapeWriter::writeHeader() {
    if (headerWritten_) return;
    headerWritten_ = true;
    unsigned seed = 0;
    const bool seeded = pc98::lastRandomSeed(seed);
    write(tapeHeader(path_, seeded, seed, pace_));
    for (const std::string& c : comments_) write("#" + c);
}

bool TapeWriter::finish(std::string& error) {
    if (!file_) {
        error = "cannot write " + path_ + ": it is not open";
        return false;
    }
    endStep();
    if (!headerWritten_) write("# no input was delivered");
    std::FILE* file = std::exchange(file_, nullptr);
    if (!inPlace_) return out_.commit(error);
    const bool written = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    const int why = errno;
    if (std::fclose(file) == 0 && written) return true;
    error = "cannot write " + path_ + ": " + std::strerror(why);
    return false;
}

} // namespace host
