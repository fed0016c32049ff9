// The undo history: checkpoints at the menu's waits, restored at an undo or a redo.
#include "host/run/undo_history.h"

#include "common/same_bytes.h"

#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <utility>

namespace host {

namespace {

constexpr size_t planeBytes = 32000;

bool sameText(const std::vector<pc98::TextLine>& a, const std::vector<pc98::TextLine>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].bytes != b[i].bytes || a[i].attributes != b[i].attributes) return false;
    return true;
}

// Reads the four planes of the page shown into `into`. A buffer kept from one wait to the next
// is read into in place: a wait at the menu after the pointer moved allocates nothing.
void readPlanes(std::vector<uint8_t>& into) {
    into.resize(4 * planeBytes);
    pc98::readDisplayPage(reinterpret_cast<uint8_t(*)[planeBytes]>(into.data()));
}

} // namespace

void UndoHistory::keepScreen() {
    readPlanes(planes_);
    text_ = pc98::textScreenLines();
    generation_ = pc98::screenGeneration();
}

void UndoHistory::noteStep(const std::string& hostState) {
    // The menu polls many times a second. Nothing typed and nothing drawn: no step, and no
    // screen to read.
    if (!entries_.empty() && keysSince_ == 0 && pc98::screenGeneration() == generation_) return;
    generation_ = pc98::screenGeneration();
    readPlanes(seen_);
    std::vector<pc98::TextLine> text = pc98::textScreenLines();
    const bool screenChanged = seen_.size() != planes_.size() ||
                               !sameBytes(seen_.data(), planes_.data(), seen_.size()) ||
                               !sameText(text, text_);
    const int keys = keysSince_;
    const int bells = bellsSince_;
    if (!entries_.empty() && keys == 0 && !screenChanged) return;
    keysSince_ = 0;
    bellsSince_ = 0;
    // One key that only rang the bell left the program where it was.
    if (!entries_.empty() && keys == 1 && bells > 0 && !screenChanged) return;
    Entry e;
    const pc98::Checkpoint* last = entries_.empty() ? nullptr : &entries_.back().checkpoint;
    // No file is open at the menu. A checkpoint refused is no step.
    if (!pc98::takeCheckpoint(e.checkpoint, last)) return;
    if (last && e.checkpoint.blocks == last->blocks && hostState == entries_.back().hostState)
        return;
    e.hostState = hostState;
    planes_.swap(seen_);
    text_ = std::move(text);
    entries_.push_back(std::move(e));
    undone_.clear();
}

size_t UndoHistory::bytes() const {
    size_t total = planes_.size() + seen_.size();
    for (const pc98::TextLine& line : text_) total += line.bytes.size() + line.attributes.size();
    std::unordered_set<const void*> counted;
    for (const std::vector<Entry>* list : {&entries_, &undone_})
        for (const Entry& e : *list) {
            total += sizeof e + e.hostState.size() +
                     e.checkpoint.blocks.capacity() * sizeof e.checkpoint.blocks[0];
            for (const auto& block : e.checkpoint.blocks) {
                if (!counted.insert(block.get()).second) continue;
                total += sizeof *block;
                for (const auto& chunk : block->chunks)
                    if (chunk && counted.insert(chunk.get()).second) total += sizeof *chunk;
            }
        }
    return total;
}

bool UndoHistory::atMenu(std::string& hostState) {
    noteStep(hostState);
    bool restored = false;
    for (Ask ask : asked_) {
        if (ask == Ask::Undo) {
            if (entries_.size() < 2) continue;
            undone_.push_back(std::move(entries_.back()));
            entries_.pop_back();
        } else {
            if (undone_.empty()) continue;
            entries_.push_back(std::move(undone_.back()));
            undone_.pop_back();
        }
        restored = true;
    }
    asked_.clear();
    if (!restored) return false;
    pc98::restoreCheckpoint(entries_.back().checkpoint);
    hostState = entries_.back().hostState;
    keepScreen();
    keysSince_ = 0;
    bellsSince_ = 0;
    return true;
}

} // namespace host
