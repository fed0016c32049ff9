// The machine link:
// - the machine's waits for input, answered from the input feed;
// - input delivered to the machine, and saved;
// - files DOS could not open, and files written or not, reported;
// - the end of the run.
#include "host/run/machine_link.h"

#include "common/sjis.h"
#include "host/run/sessions.h"
#include "host/run/tape_writer.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#if __has_include(<sys/statvfs.h>)
#include <sys/statvfs.h>
#define VILO_HAS_STATVFS 1
#endif
#include <unistd.h>
#include <utility>
#include <vector>

namespace host {

MachineLink::MachineLink(const Options& options, InputFeed& feed, RunOutputs& outputs)
    : options_(options), feed_(feed), outputs_(outputs) {}

MachineLink::~MachineLink() = default;

std::vector<TapeWriter*> MachineLink::writers() const {
    std::vector<TapeWriter*> out;
    if (TapeWriter* writer = outputs_.tapeWriter()) out.push_back(writer);
    if (session_) out.push_back(session_.get());
    return out;
}

void MachineLink::beginSession() {
    const std::string folder = std::exchange(sessionFolder_, {});
    auto writer = std::make_unique<TapeWriter>();
    std::string error;
    if (!startSession(folder, options_, std::time(nullptr), *writer, error)) {
        std::fprintf(stderr, "vilo: %s\n", error.c_str());
        return;
    }
    session_ = std::move(writer);
}

// A switch-off (the close button, the end of the page's input, a signal) is a close. Anything else
// is the program's own end.
void MachineLink::endSession() {
    if (!session_) return;
    session_->comment(sessionEnding(pc98::switchedOff()));
    std::string error;
    if (!session_->finish(error)) std::fprintf(stderr, "vilo: %s\n", error.c_str());
    session_.reset();
}

bool MachineLink::holdsInputForMenu() {
    if (feed_.undoes()) keepsUndo_ = true;
    if (!keepsUndo_) return false;
    // The machine asks for input only when none is pending.
    keysPending_ = false;
    if (undo_.asking() || !lateAsks_.empty()) return true;
    if (!exactSteps_ && !feed_.undoes()) return false;
    if (!menuSeen_ && !held_) {
        held_ = true;
        return true;
    }
    held_ = false;
    menuSeen_ = false;
    return false;
}

// Keys pending at the menu's keyboard test: the program reads them first, or (when they were read
// already) idles and tests again. An undo asked late waits for that.
void MachineLink::pressOrKeyAwaited() {
    if (feed_.undoes()) keepsUndo_ = true;
    if (!keepsUndo_) return;
    idlesSinceAsked_ = 0;
    if (keysPending_) return;
    menuSeen_ = true;
    atMenu_ = true;
    if (!lateAsks_.empty()) {
        for (const bool redo : std::exchange(lateAsks_, {})) {
            if (redo)
                requestRedo();
            else
                requestUndo();
        }
        endInputBatch();
    }
    std::string state = hostState();
    if (undo_.atMenu(state)) restoreHostState(state);
}

void MachineLink::keyAwaited() {
    if (!lateAsks_.empty()) refuseLateAsks();
    feed_.keyAwaited();
}

void MachineLink::refuseLateAsks() {
    lateAsks_.clear();
    undoRefused();
}

// The menu's mouse poll idles at most once before its keyboard test. A second idle is a wait
// elsewhere.
bool MachineLink::inputIdle() {
    if (!sessionFolder_.empty()) beginSession();
    for (TapeWriter* writer : writers()) writer->idle(pc98::retraceCount());
    if (!lateAsks_.empty() && ++idlesSinceAsked_ >= 2) refuseLateAsks();
    if (holdsInputForMenu()) return false;
    if (deliverHeld()) {
        endInputBatch();
        return true;
    }
    TapeStep step;
    std::string failure;
    switch (feed_.next(step, failure)) {
    case InputFeed::Turn::Nothing: return false;
    case InputFeed::Turn::Step: return play(step);
    case InputFeed::Turn::Answer:
        deliverKey(pc98::Key::Return);
        endInputBatch();
        return true;
    case InputFeed::Turn::End: break;
    }
    if (!failure.empty()) outputs_.failed(failure);
    tapeEnded();
    endInputBatch();
    return false;
}

// A step that waits and holds no input lets the machine sleep. Input beside a wait is seen at
// once, as any other step's.
bool MachineLink::play(const TapeStep& step) {
    const std::vector<TapeWriter*> tapes = writers();
    bool waits = false;
    bool input = false;
    for (TapeWriter* writer : tapes) writer->beginTapeStep(pc98::retraceCount());
    for (const TapeEvent& e : step.events) {
        if (deliverPlayed(e)) {
            input = true;
            continue;
        }
        switch (e.kind) {
        case TapeEvent::Kind::Wait:
            feed_.waitUntil(pc98::retraceCount() + static_cast<uint64_t>(e.retraces));
            waits = true;
            for (TapeWriter* writer : tapes) writer->playedWait(e.retraces, pc98::retraceCount());
            break;
        case TapeEvent::Kind::Shot: {
            std::string error;
            if (!takeShot(e.path, error)) outputs_.failed(feed_.where(step.line) + ": " + error);
            break;
        }
        case TapeEvent::Kind::Undo: requestUndo(); break;
        case TapeEvent::Kind::Redo: requestRedo(); break;
        default: break;
        }
    }
    endInputBatch();
    return input || !waits;
}

bool MachineLink::deliverEvent(const TapeEvent& e) {
    switch (e.kind) {
    case TapeEvent::Kind::Key: deliverKey(e.key); return true;
    case TapeEvent::Kind::Ctrl: deliverCtrl(e.letter); return true;
    case TapeEvent::Kind::Text: deliverText(e.chars); return true;
    case TapeEvent::Kind::Byte: deliverByte(e.byte); return true;
    case TapeEvent::Kind::Move: deliverMove(e.x, e.y); return true;
    case TapeEvent::Kind::Press: deliverButton(e.button, true); return true;
    case TapeEvent::Kind::Release: deliverButton(e.button, false); return true;
    case TapeEvent::Kind::Close: deliverClose(); return true;
    case TapeEvent::Kind::Wait:
    case TapeEvent::Kind::Shot:
    case TapeEvent::Kind::Undo:
    case TapeEvent::Kind::Redo: return false;
    }
    return false;
}

// DOS's errors 2 (file not found) and 3 (path not found) are a missing file.
// Error 5 (access denied) is one that is no ordinary file or may not be read.
void MachineLink::fileNotOpened(const std::string& dosName, int dosError) {
    feed_.reportAnsweredPrompt();
    if (!notOpened_.insert(dosName).second) return;
    const char* reason = dosError == 2 || dosError == 3 ? "not found"
                         : dosError == 5                ? "cannot be read"
                                                        : "cannot be opened";
    // A file a script's line names (an F line's picture) is reported at that line, as the
    // script's other reports are.
    std::string where;
    std::string script;
    unsigned line = 0;
    if (pc98::textStreamPosition(script, line))
        where = pc98::sjis::toUtf8(script) + ":" + std::to_string(line) + ": ";
    std::fprintf(stderr, "vilo: %s%s: %s\n", where.c_str(), pc98::sjis::toUtf8(dosName).c_str(),
                 reason);
}

namespace {

// The folder part of a host path ("." for none).
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A folder as an absolute path: resolved when it exists, else from the current folder.
std::string shownFolder(const std::string& folder) {
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved)) return resolved;
    if (!folder.empty() && folder[0] == '/') return folder;
    if (!::getcwd(resolved, sizeof resolved)) return folder;
    const std::string rest = folder.rfind("./", 0) == 0 ? folder.substr(2) : folder;
    return std::string(resolved) + (rest.empty() || rest == "." ? "" : "/" + rest);
}

// The folder a DOS name's file lies in when the name stands for no host file: the drive's folder,
// then the name's directories.
std::string folderOfName(const std::string& dosName, const pc98::Config& machine) {
    std::string rest = dosName;
    char letter = 'A';
    if (rest.size() >= 2 && rest[1] == ':') {
        letter = static_cast<char>(rest[0] & ~0x20);
        rest = rest.substr(2);
    }
    std::string folder = ".";
    for (const pc98::DriveMapping& d : machine.drives)
        if ((d.letter & ~0x20) == letter) folder = d.directory;
    const size_t backslash = rest.find_last_of('\\');
    if (backslash != std::string::npos) {
        // From the drive's root or its folder alike: the drive's folder is its root.
        std::string part = rest.substr(0, backslash);
        for (char& c : part)
            if (c == '\\') c = '/';
        while (!part.empty() && part[0] == '/') part.erase(0, 1);
        if (!part.empty()) folder += "/" + part;
    }
    return folder;
}

// Why the file at `path` (in `folder`) was not written: the first fault found on the host.
std::string whyNotWritten(const std::string& path, const std::string& folder, int dosError,
                          bool limited) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) return "the folder does not exist";
    if (!S_ISDIR(st.st_mode)) return "that is not a folder";
    if (!path.empty() && ::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return "a folder has that name";
        if (S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return "the file there is read-only";
    }
    // The disk's state, where the host can tell it (WASI cannot).
    bool readOnlyDisk = false, fullDisk = false;
#ifdef VILO_HAS_STATVFS
    struct statvfs fs;
    if (::statvfs(folder.c_str(), &fs) == 0) {
        readOnlyDisk = fs.f_flag & ST_RDONLY;
        fullDisk = fs.f_bavail == 0;
    }
#endif
    if (readOnlyDisk) return "the disk is read-only";
    if (::access(folder.c_str(), W_OK) != 0) return "you may not write in that folder";
    if (dosError == 29) {
        // The words every output's full disk reads in.
        if (limited || fullDisk) return std::strerror(ENOSPC);
        return "a write failed";
    }
    // "Path not found" in a folder that is there: a name DOS refuses.
    if (path.empty() || dosError == 3) return "DOS takes no such name";
    return "it cannot be created there";
}

} // namespace

WriteOutcome writeOutcome(const std::string& dosName, const std::string& hostPath, int dosError,
                          const pc98::Config& machine) {
    WriteOutcome out;
    out.name = pc98::sjis::toUtf8(dosName);
    const std::string folder =
        hostPath.empty() ? folderOfName(dosName, machine) : folderOf(hostPath);
    out.folder = shownFolder(folder);
    if (dosError == 0) return out;
    char letter = 'A';
    if (dosName.size() >= 2 && dosName[1] == ':') letter = static_cast<char>(dosName[0] & ~0x20);
    bool limited = false;
    for (const pc98::DriveSpace& d : machine.driveFree)
        if ((d.letter & ~0x20) == letter) limited = true;
    out.why = whyNotWritten(hostPath, folder, dosError, limited);
    return out;
}

std::string MachineLink::utf8Name(const std::string& dosName) {
    return pc98::sjis::toUtf8(dosName);
}

void MachineLink::fileWritten(const std::string& dosName, const std::string& hostPath,
                              int dosError) {
    feed_.reportAnsweredPrompt();
    lastWrite_ = writeOutcome(dosName, hostPath, dosError, options_.machine);
    const WriteOutcome& w = lastWrite_;
    if (w.why.empty())
        std::fprintf(stderr, "vilo: saved %s in %s\n", w.name.c_str(), w.folder.c_str());
    else
        std::fprintf(stderr, "vilo: %s not saved in %s: %s\n", w.name.c_str(), w.folder.c_str(),
                     w.why.c_str());
}

void MachineLink::terminate(int status) {
    // Switched off (a signal) after an answer. The program did not end on it, so it is reported.
    // A window closed at a prompt ends the run unanswered. It is not reported, as an answer that
    // ends the run is not.
    if (pc98::switchedOff() && options_.headless) feed_.reportAnsweredPrompt();
    endSession();
    outputs_.finish();
    shutdown();
    outputs_.printTextScreen();
    // A batch script tells a failed output from the program's own end.
    std::exit(outputs_.anyFailed() ? 2 : status);
}

// The session's file begins at the first input delivered, if that comes before the first wait.
void MachineLink::save(const TapeEvent& event) {
    if (!sessionFolder_.empty()) beginSession();
    for (TapeWriter* writer : writers()) writer->record(event, pc98::retraceCount());
}

void MachineLink::deliverKey(pc98::Key key) {
    pc98::pressKey(key);
    undo_.noteInput(1);
    keysPending_ = true;
    atMenu_ = false;
    TapeEvent e;
    e.kind = TapeEvent::Kind::Key;
    e.key = key;
    save(e);
}

void MachineLink::deliverCtrl(char letter) {
    pc98::pressCtrl(letter);
    undo_.noteInput(1);
    keysPending_ = true;
    atMenu_ = false;
    TapeEvent e;
    e.kind = TapeEvent::Kind::Ctrl;
    e.letter = letter;
    save(e);
}

// One key press a character. A control character cannot stand in a tape's text. So text holding
// one is saved as the bytes it typed.
void MachineLink::deliverText(const std::vector<std::string>& characters) {
    if (characters.empty()) return;
    undo_.noteInput(static_cast<int>(characters.size()));
    keysPending_ = true;
    atMenu_ = false;
    bool control = false;
    for (const std::string& c : characters) {
        pc98::typeBytes(reinterpret_cast<const uint8_t*>(c.data()), static_cast<int>(c.size()));
        if (c.size() == 1 && (static_cast<uint8_t>(c[0]) < 0x20 || c[0] == 0x7F)) control = true;
    }
    if (!sessionFolder_.empty()) beginSession();
    if (writers().empty()) return;
    if (!control) {
        TapeEvent e;
        e.kind = TapeEvent::Kind::Text;
        e.chars = characters;
        save(e);
        return;
    }
    for (const std::string& c : characters)
        for (char b : c) {
            TapeEvent e;
            e.kind = TapeEvent::Kind::Byte;
            e.byte = static_cast<uint8_t>(b);
            save(e);
        }
}

void MachineLink::deliverByte(uint8_t byte) {
    pc98::typeBytes(&byte, 1);
    undo_.noteInput(1);
    keysPending_ = true;
    atMenu_ = false;
    TapeEvent e;
    e.kind = TapeEvent::Kind::Byte;
    e.byte = byte;
    save(e);
}

void MachineLink::deliverMove(int x, int y) {
    x = x < 0 ? 0 : x >= pc98::screenWidth ? pc98::screenWidth - 1 : x;
    y = y < 0 ? 0 : y >= pc98::screenHeight ? pc98::screenHeight - 1 : y;
    pc98::mouseMoveTo(x, y);
    TapeEvent e;
    e.kind = TapeEvent::Kind::Move;
    e.x = x;
    e.y = y;
    save(e);
}

void MachineLink::deliverButton(pc98::MouseButton button, bool down) {
    pc98::mouseButton(button, down);
    if (down) atMenu_ = false;
    buttonsDown_[button == pc98::MouseButton::Left ? 0 : 1] = down;
    TapeEvent e;
    e.kind = down ? TapeEvent::Kind::Press : TapeEvent::Kind::Release;
    e.button = button;
    save(e);
}

void MachineLink::deliverClose() {
    pc98::switchOff();
    TapeEvent e;
    e.kind = TapeEvent::Kind::Close;
    save(e);
}

// The history is kept from the first undo on, when the tape did not tell before (a pipe).
void MachineLink::requestUndo() {
    keepsUndo_ = true;
    undo_.askUndo();
    TapeEvent e;
    e.kind = TapeEvent::Kind::Undo;
    save(e);
}

void MachineLink::askAtNextWait(bool redo) {
    if (lateAsks_.empty()) idlesSinceAsked_ = 0;
    lateAsks_.push_back(redo);
}

void MachineLink::requestRedo() {
    keepsUndo_ = true;
    undo_.askRedo();
    TapeEvent e;
    e.kind = TapeEvent::Kind::Redo;
    save(e);
}

void MachineLink::endInputBatch() {
    for (TapeWriter* writer : writers()) writer->endStep();
}

bool MachineLink::buttonDown(pc98::MouseButton button) const {
    return buttonsDown_[button == pc98::MouseButton::Left ? 0 : 1];
}

} // namespace host
