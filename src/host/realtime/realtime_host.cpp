// The real-time host's shared rules: the user's input, the legend and the frames handed over.
#include "host/realtime/realtime_host.h"

#include "host/run/messages.h"
#include "host/run/tape.h"

#include <cstring>
#include <utility>

namespace host {

void RealtimeHost::userKey(pc98::Key key) {
    if (key != pc98::Key::Stop) nothingTyped_ = false;
    deliverKey(key);
}

void RealtimeHost::userCtrl(char letter) {
    nothingTyped_ = false;
    deliverCtrl(letter);
}

bool RealtimeHost::userText(const std::vector<std::string>& characters) {
    if (characters.empty()) return false;
    nothingTyped_ = false;
    deliverText(characters);
    return true;
}

void RealtimeHost::userByte(uint8_t byte) {
    nothingTyped_ = false;
    deliverByte(byte);
}

bool RealtimeHost::userButton(pc98::MouseButton button, bool down) {
    if (!buttonReaches(button, down)) return false;
    deliverButton(button, down);
    return true;
}

RealtimeHost::Took RealtimeHost::userLine(const std::string& line) {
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

bool RealtimeHost::takeNewFrame() {
    if (!pc98::composeNewFrame(*composed_, pc98::framePhases(pc98::retraceCount()))) return false;
    recordFrame(*composed_);
    if (std::memcmp(composed_->pixels, shown_->pixels, sizeof composed_->pixels) == 0) return false;
    std::swap(composed_, shown_);
    return true;
}

bool RealtimeHost::followLegend() {
    const std::string row = shownMessageLine();
    if (collapseBlanks(row).empty() && !legend_.lines.empty()) return false;
    Legend now = legendFor(row, nothingTyped_);
    if (now == legend_) return false;
    legend_ = std::move(now);
    Translation t;
    takesName_ = translate(row, t) && t.entry->kind == "dialog" &&
                 t.entry->japanese.find("{name}") != std::string::npos;
    return true;
}

} // namespace host
