// The real-time host's shared rules: the user's input, the legend and its notes, and the frames
// handed over. The notes come from what the host sees: the kind of row 25 as it changes, and the
// waits for input.
#include "host/realtime/realtime_host.h"

#include "common/plane_files.h"
#include "host/run/messages.h"
#include "host/run/tape.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace host {

namespace {

// The Japanese of the rows the notes follow, as the message table has them.
const char* const readyPrompt = "準備はいいですか？: 何かキーを押してください.";
const char* const loadDialog = "ベタファイル読込：{name}";
const char* const saveDialog = "設定保存：{name}";

// Whether a DOS name ends with `extension` (".HAI"), whatever the letters' case.
bool endsWith(const std::string& name, const std::string& extension) {
    if (name.size() < extension.size()) return false;
    for (size_t i = 0; i < extension.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(name[name.size() - extension.size() + i])) !=
            extension[i])
            return false;
    return true;
}

// The file part of a DOS name after its drive and directories.
std::string filePart(const std::string& name) {
    const size_t cut = name.find_last_of("\\:/");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

} // namespace

void RealtimeHost::userKey(pc98::Key key) {
    if (key != pc98::Key::Stop) typed();
    TapeEvent e;
    e.kind = TapeEvent::Kind::Key;
    e.key = key;
    if (!holds(e)) deliverUsers(e);
}

// The name F7 accepts is the picture's name from then on, loaded or not.
void RealtimeHost::accepted(pc98::Key key) {
    using pc98::Key;
    if (key != Key::Return && key != Key::Up && key != Key::Down && key != Key::RollUp &&
        key != Key::RollDown)
        return;
    Translation t;
    followRow(shownMessageLine(), t);
    if (row_ != Row::LoadDialog) return;
    acceptedSinceFail_ = true;
    acceptedName_ = name_;
}

void RealtimeHost::userCtrl(char letter, bool shift) {
    typed();
    if (keepsUndoHistory() && (letter == 'Z' || letter == 'Y')) {
        userUndo(letter == 'Y' || shift);
        return;
    }
    TapeEvent e;
    e.kind = TapeEvent::Kind::Ctrl;
    e.letter = letter;
    if (!holds(e)) deliverUsers(e);
}

// An undo behind held input would wait behind it: it is refused. So is one while hairs grow, and
// one in a session that keeps no undo history.
void RealtimeHost::userUndo(bool redo) {
    typed(); // a line `undo` as much as the key
    if (!keepsUndoHistory() || !held_.empty() || (growing_ && !grown_)) {
        undoRefused();
        return;
    }
    if (!waitsAtMenu()) {
        askAtNextWait(redo);
        return;
    }
    refusedUntil_ = 0;
    if (redo)
        requestRedo();
    else
        requestUndo();
    endInputBatch();
}

bool RealtimeHost::holds(const TapeEvent& event) {
    if (!asksAtNextWait() && held_.empty()) return false;
    held_.push_back(event);
    return true;
}

// A batch ends after a button, as the front ends' batches do: the program sees each press and
// release on its own.
bool RealtimeHost::deliverHeld() {
    if (held_.empty()) return false;
    size_t count = 0;
    while (count < held_.size()) {
        const TapeEvent::Kind kind = held_[count++].kind;
        if (kind == TapeEvent::Kind::Press || kind == TapeEvent::Kind::Release) break;
    }
    std::vector<TapeEvent> batch(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(count));
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(count));
    for (const TapeEvent& e : batch) deliverUsers(e);
    return true;
}

void RealtimeHost::deliverUsers(const TapeEvent& e) {
    switch (e.kind) {
    case TapeEvent::Kind::Key:
        accepted(e.key);
        deliverKey(e.key);
        break;
    case TapeEvent::Kind::Ctrl: deliverCtrl(e.letter); break;
    case TapeEvent::Kind::Text: deliverText(e.chars); break;
    case TapeEvent::Kind::Byte: deliverByte(e.byte); break;
    case TapeEvent::Kind::Press:
    case TapeEvent::Kind::Release: {
        const bool down = e.kind == TapeEvent::Kind::Press;
        if (down || buttonDown(e.button)) deliverButton(e.button, down);
        break;
    }
    default: break;
    }
}

// A button pressed behind an undo asked late is down as far as its release goes.
bool RealtimeHost::buttonReaches(pc98::MouseButton button, bool down) const {
    if (down) return true;
    for (auto e = held_.rbegin(); e != held_.rend(); ++e)
        if ((e->kind == TapeEvent::Kind::Press || e->kind == TapeEvent::Kind::Release) &&
            e->button == button)
            return e->kind == TapeEvent::Kind::Press;
    return buttonDown(button);
}

// The picture's name, whether it was missing, and the name the last failed load looked for.
std::string RealtimeHost::hostState() const {
    return pictureName_ + '\0' + (pictureMissing_ ? '1' : '0') + missingName_;
}

void RealtimeHost::restoreHostState(const std::string& state) {
    const size_t cut = state.find('\0');
    if (cut == std::string::npos || cut + 1 >= state.size()) return;
    pictureName_ = state.substr(0, cut);
    pictureMissing_ = state[cut + 1] == '1';
    missingName_ = state.substr(cut + 2);
}

bool RealtimeHost::userText(const std::vector<std::string>& characters) {
    if (characters.empty()) return false;
    typed();
    TapeEvent e;
    e.kind = TapeEvent::Kind::Text;
    e.chars = characters;
    if (!holds(e)) deliverUsers(e);
    return true;
}

void RealtimeHost::userByte(uint8_t byte) {
    typed();
    TapeEvent e;
    e.kind = TapeEvent::Kind::Byte;
    e.byte = byte;
    if (!holds(e)) deliverUsers(e);
}

// F7 looks for the picture's four plane files in turn. None found: the name is noted.
void RealtimeHost::fileNotOpened(const std::string& dosName, int dosError) {
    MachineLink::fileNotOpened(dosName, dosError);
    Translation t;
    followRow(shownMessageLine(), t);
    if (row_ != Row::LoadDialog) return;
    // The planes are looked for from the last (E1) to the first (B1).
    for (int plane = 3; plane >= 0; --plane) {
        const std::string extension = planeFileName("", plane);
        if (!endsWith(dosName, extension)) continue;
        const std::string base = dosName.substr(0, dosName.size() - extension.size());
        if (plane == 3 || base != planeBase_) { // another name looked for
            planeBase_ = base;
            planesMissing_ = 0;
            notFound_.clear();
        }
        if (++planesMissing_ < 4) return;
        notFound_ = legendLine("not-found", {{"{name}", utf8Name(base)}});
        failedInDialog_ = true;
        acceptedSinceFail_ = false;
        missingName_ = name_;   // the row shows the name accepted
        typedInDialog_ = false; // the name is offered again, the cursor at its start
        return;
    }
}

void RealtimeHost::fileWritten(const std::string& dosName, const std::string& hostPath,
                               int dosError) {
    MachineLink::fileWritten(dosName, hostPath, dosError);
    Translation t;
    followRow(shownMessageLine(), t);
    const WriteOutcome& w = lastWrite_;
    if (!w.why.empty()) {
        notSaved_ =
            legendLine("not-saved", {{"{folder}", folderShown(w.folder)}, {"{why}", w.why}});
        typedInDialog_ = false;
        return;
    }
    notSaved_.clear();
    typedInDialog_ = true; // the dialog is done with the name
    saved_ = {
        legendLine("saved", {{"{name}", filePart(w.name)}, {"{folder}", folderShown(w.folder)}})};
    if (!endsWith(w.name, ".HAI") && fileManagerOpensScenes())
        saved_.push_back(legendLine("hai-hint", {{"{name}", w.name}}));
    savedUntil_ = pc98::retraceCount() + noteRetraces;
}

// Growth reads no input. So the first wait at the menu bar after "Ready?" is growth's end.
bool RealtimeHost::inputIdle() {
    if (growing_) {
        Translation t;
        if (translate(shownMessageLine(), t) && rowOf(t) == Row::Menu) growing_ = false;
    }
    return MachineLink::inputIdle();
}

bool RealtimeHost::userButton(pc98::MouseButton button, bool down) {
    if (!buttonReaches(button, down)) return false;
    TapeEvent e;
    e.kind = down ? TapeEvent::Kind::Press : TapeEvent::Kind::Release;
    e.button = button;
    if (!holds(e)) deliverUsers(e);
    return true;
}

RealtimeHost::Took RealtimeHost::userLine(const std::string& line) {
    if (line == "record start") {
        if (!clip_) startClip();
        return Took::Nothing;
    }
    if (line == "record stop") {
        finishClip();
        return Took::Nothing;
    }
    Tape tape;
    std::string error;
    if (!parseTape(line, tape, error)) return Took::Nothing;
    Took took = Took::Nothing;
    for (const TapeStep& step : tape.steps) {
        for (const TapeEvent& e : step.events) {
            switch (e.kind) {
            case TapeEvent::Kind::Wait: continue;
            case TapeEvent::Kind::Shot: shotAsked(took != Took::Nothing); continue;
            case TapeEvent::Kind::Key: userKey(e.key); break;
            case TapeEvent::Kind::Ctrl: userCtrl(e.letter); break;
            // An undo wakes the machine as a key does: it is asked, or refused, at once.
            case TapeEvent::Kind::Undo:
            case TapeEvent::Kind::Redo: userUndo(e.kind == TapeEvent::Kind::Redo); break;
            case TapeEvent::Kind::Text: userText(e.chars); break;
            case TapeEvent::Kind::Byte: userByte(e.byte); break;
            case TapeEvent::Kind::Press:
            case TapeEvent::Kind::Release:
                userButton(e.button, e.kind == TapeEvent::Kind::Press);
                took = Took::Button;
                continue;
            default: deliverEvent(e); break;
            }
            if (took == Took::Nothing) took = Took::Input;
        }
    }
    return took;
}

uint64_t RealtimeHost::now() {
    if (catchingUp_) return virtualNow_;
    return liveFrom_ + (realNow() - liveAt_);
}

void RealtimeHost::waitUntil(uint64_t deadline) {
    if (catchingUp_) {
        if (deadline > virtualNow_) virtualNow_ = deadline;
        return;
    }
    sleepUntil(deadline < liveFrom_ ? liveAt_ : deadline - liveFrom_ + liveAt_);
}

void RealtimeHost::presentFrame() {
    if (catchingUp_)
        frameCaughtUp();
    else
        showFrame();
}

// Growth ends with a bell.
void RealtimeHost::bell() {
    if (growing_) grown_ = true;
    undoHistory().noteBell();
    if (!catchingUp_) ring();
}

// The virtual clock starts where the front end's clock is, so the machine's time goes on from
// power-on as it would.
void RealtimeHost::catchUpWithTape() {
    catchingUp_ = true;
    virtualNow_ = realNow();
    playTapeInVirtualTime(true);
}

void RealtimeHost::tapeEnded() {
    if (catchingUp_) goLive();
}

bool RealtimeHost::deliverPlayed(const TapeEvent& event) {
    if (!catchingUp_) return deliverEvent(event);
    switch (event.kind) {
    case TapeEvent::Kind::Key: userKey(event.key); return true;
    case TapeEvent::Kind::Text: return userText(event.chars);
    case TapeEvent::Kind::Byte: userByte(event.byte); return true;
    case TapeEvent::Kind::Ctrl:
        typed();
        deliverCtrl(event.letter);
        return true;
    default: return deliverEvent(event);
    }
}

void RealtimeHost::goLive() {
    catchingUp_ = false;
    playTapeInVirtualTime(false);
    liveFrom_ = virtualNow_;
    liveAt_ = realNow();
    showFrame();
}

bool RealtimeHost::takeNewFrame() {
    if (!pc98::composeNewFrame(*composed_, pc98::framePhases(pc98::retraceCount()))) return false;
    recordFrame(*composed_);
    if (clip_) clip_->addFrame(*composed_, pc98::retraceCount());
    if (std::memcmp(composed_->pixels, shown_->pixels, sizeof composed_->pixels) == 0) return false;
    std::swap(composed_, shown_);
    return true;
}

void RealtimeHost::startClip() {
    const std::string path = clipPath();
    if (path.empty()) return;
    auto clip = std::make_unique<GifRecorder>();
    std::string error;
    if (!clip->open(path, error)) {
        std::fprintf(stderr, "vilo: %s\n", error.c_str());
        return;
    }
    clip_ = std::move(clip);
    clipPath_ = path;
    auto now = std::make_unique<pc98::ScreenImage>();
    pc98::composeScreen(*now, pc98::framePhases(pc98::retraceCount()));
    clip_->addFrame(*now, pc98::retraceCount());
}

void RealtimeHost::finishClip() {
    if (!clip_) return;
    const uint64_t retrace = pc98::retraceCount();
    auto now = std::make_unique<pc98::ScreenImage>();
    pc98::composeScreen(*now, pc98::framePhases(retrace));
    clip_->addFrame(*now, retrace);
    std::string error;
    const bool finished = clip_->finish(retrace + 1, error);
    clip_.reset();
    if (finished)
        clipFinished(clipPath_);
    else
        std::fprintf(stderr, "vilo: %s\n", error.c_str());
}

RealtimeHost::Row RealtimeHost::rowOf(const Translation& t) const {
    if (!t.entry) return Row::Other;
    const Message& m = *t.entry;
    if (m.kind == "menu") return Row::Menu;
    if (m.kind == "caption") return Row::Caption;
    if (m.japanese == readyPrompt) return Row::Ready;
    if (m.japanese == loadDialog) return Row::LoadDialog;
    if (m.japanese == saveDialog) return Row::SaveDialog;
    return Row::Other;
}

void RealtimeHost::rowChanged(Row now) {
    if (row_ == Row::Ready && now == Row::Menu) {
        growing_ = true;
        grown_ = false;
        // An undo asked as the answer to "Ready?" came would otherwise wait out the growth.
        if (asksAtNextWait()) refuseLateAsks();
    }
    if (row_ == Row::LoadDialog) {
        // Left after a failed load: the scene names a picture that is not on the screen.
        if (failedInDialog_ && !acceptedSinceFail_) {
            pictureName_ = missingName_;
            pictureMissing_ = true;
            pictureNoteUntil_ = pc98::retraceCount() + noteRetraces;
        } else if (acceptedSinceFail_) {
            pictureName_ = acceptedName_;
            pictureMissing_ = false;
        }
    }
    if (now == Row::LoadDialog || now == Row::SaveDialog) {
        typedInDialog_ = false;
        notFound_.clear();
        notSaved_.clear();
        planesMissing_ = 0;
        failedInDialog_ = false;
        acceptedSinceFail_ = false;
    }
    if (now != Row::Menu && row_ == Row::Menu) savedUntil_ = pictureNoteUntil_ = 0;
    row_ = now;
}

std::vector<std::string> RealtimeHost::notes() const {
    std::vector<std::string> out;
    if (pc98::retraceCount() < refusedUntil_) out.push_back(legendLine("undo-refused"));
    const bool offered = !name_.empty() && !typedInDialog_;
    switch (row_) {
    case Row::Menu:
        if (growing_)
            out.push_back(legendLine("growing"));
        else if (pc98::retraceCount() < savedUntil_)
            out = saved_;
        else if (pc98::retraceCount() < pictureNoteUntil_)
            out.push_back(legendLine("picture-missing", {{"{name}", pictureName_}}));
        break;
    case Row::LoadDialog:
        if (!notFound_.empty())
            out.push_back(notFound_);
        else if (offered)
            out.push_back(legendLine("offered"));
        break;
    case Row::SaveDialog:
        if (!notSaved_.empty())
            out.push_back(notSaved_);
        else if (offered)
            out.push_back(legendLine("offered"));
        if (!pictureName_.empty())
            out.push_back(legendLine(pictureMissing_ ? "names-missing-picture" : "names-picture",
                                     {{"{name}", pictureName_}}));
        break;
    default: break;
    }
    return out;
}

std::string RealtimeHost::undoKeys() {
    if (!keepsUndoHistory() || row_ != Row::Menu || growing_) return "";
    std::string keys;
    const size_t undoable = undoHistory().undoable();
    const size_t redoable = undoHistory().redoable();
    if (undoable > 0) keys = legendLine("undo", {{"{count}", std::to_string(undoable)}});
    if (redoable > 0) {
        if (!keys.empty()) keys += " · ";
        keys += legendLine("redo", {{"{count}", std::to_string(redoable)}});
    }
    return keys;
}

bool RealtimeHost::followRow(const std::string& row, Translation& t) {
    const bool known = translate(row, t);
    if (collapseBlanks(row).empty()) return known;
    const Row kind = rowOf(t);
    if (kind != row_) rowChanged(kind);
    if (kind == Row::LoadDialog || kind == Row::SaveDialog) name_ = t.name;
    if (kind == Row::Caption && t.name != playing_) {
        playing_ = t.name;
        playingChanged_ = true;
    }
    return known;
}

bool RealtimeHost::followLegend() {
    const std::string row = shownMessageLine();
    if (collapseBlanks(row).empty() && !legend_.lines.empty()) return false;
    Translation t;
    const bool known = followRow(row, t);
    Legend now = legendFor(row, nothingTyped_, notes(), undoKeys());
    if (now == legend_) return false;
    legend_ = std::move(now);
    takesName_ =
        known && t.entry->kind == "dialog" && t.entry->japanese.find("{name}") != std::string::npos;
    return true;
}

} // namespace host
