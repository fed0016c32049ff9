// The session's undo history: a checkpoint at each wait at the editor's menu that ends a step,
// and the undos and redos asked for, done at the next such wait.
// - A step ends at a menu wait when a key was typed since the last step, or the screen changed
//   (a hair planted shows its guide line and the count), and the state differs from the last
//   checkpoint's. A hair dropped with the right button changes neither. A lone key answered
//   with a bell alone is no step either.
// - An undo restores the checkpoint before the last; a redo the one undone last. A new step after
//   an undo drops what could have been redone.
// - The host's own copy of program state (a picture's name, the scene's notes) is kept with each
//   checkpoint, as an opaque string, and handed back at a restore.
// A restore is sound only at the menu's wait, where the checkpoint was taken: the program's call
// stack is then the same. So the owner calls atMenu from HostLink::pressOrKeyAwaited and nowhere
// else.
#pragma once

#include "pc98/machine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

class UndoHistory {
  public:
    // Input was delivered: `keys` key presses (a text's characters count one each).
    void noteInput(int keys) { keysSince_ += keys; }
    // A bell rang.
    void noteBell() { ++bellsSince_; }

    // An undo or a redo, done at the next menu wait. One asked for when none can be done is
    // dropped there.
    void askUndo() { asked_.push_back(Ask::Undo); }
    void askRedo() { asked_.push_back(Ask::Redo); }
    // Whether an undo or a redo waits for the menu.
    bool asking() const { return !asked_.empty(); }

    // At the menu's wait: takes a checkpoint when a step ended, then does what was asked.
    // `hostState` is the host's own state now. True when the machine was restored: `hostState`
    // is then the restored entry's.
    bool atMenu(std::string& hostState);

    // The steps that can be undone and redone.
    size_t undoable() const { return entries_.empty() ? 0 : entries_.size() - 1; }
    size_t redoable() const { return undone_.size(); }
    // The bytes the history holds: each block and each chunk once however many checkpoints share
    // it, each checkpoint's table of its blocks, the host's states, and the copies of the screen.
    size_t bytes() const;

  private:
    enum class Ask { Undo, Redo };
    struct Entry {
        pc98::Checkpoint checkpoint;
        std::string hostState;
    };
    // Takes a checkpoint when a step ended.
    void noteStep(const std::string& hostState);
    // Reads the screen as it is now into the copy the next step is compared with.
    void keepScreen();

    std::vector<Entry> entries_; // the session's steps; the last is the state now
    std::vector<Entry> undone_;  // what can be redone, the next redo last
    std::vector<Ask> asked_;
    int keysSince_ = 0;
    int bellsSince_ = 0;
    // The screen as the last entry left it, and the screen's change count when it was last read.
    uint64_t generation_ = 0;
    std::vector<uint8_t> planes_;
    std::vector<uint8_t> seen_; // the planes as the last wait read them
    std::vector<pc98::TextLine> text_;
};

} // namespace host
