// The host's side of the link to the machine.
// - The pc98::HostLink calls. The window and the headless runner answer them alike. They are a
//   wait for input, the display switched off, a file not opened, and the end of the run. A wait
//   for input takes the input feed's next turn.
// - The deliveries of input to the machine. Each is also written to the saved tape (--save-input).
#pragma once

#include "host/run/input_feed.h"
#include "host/run/options.h"
#include "host/run/run_outputs.h"
#include "host/run/tape.h"
#include "host/run/undo_history.h"
#include "pc98/machine.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace host {

// What a file the program wrote came to, in the user's words (UTF-8).
struct WriteOutcome {
    std::string name;   // the DOS name
    std::string folder; // the host folder it went to, or was to go to
    std::string why;    // why it was not written; empty when it was
};
// The outcome of a write told by HostLink::fileWritten. Why it failed is found on the host: the
// folder missing, no folder, read-only, the file read-only or a folder, the disk full. The folder
// of a name that stands for no host file is its drive's folder with the name's directories.
WriteOutcome writeOutcome(const std::string& dosName, const std::string& hostPath, int dosError,
                          const pc98::Config& machine);

class TapeWriter;

class MachineLink : public pc98::HostLink {
  public:
    // The feed and the outputs are the run's. They outlive the link.
    MachineLink(const Options& options, InputFeed& feed, RunOutputs& outputs);
    ~MachineLink() override;

    bool inputIdle() override;
    // A window past the end of its tape may sleep through frames that show nothing new.
    // Not while an undo or a redo waits for the menu's next poll or for its decision.
    bool idleMayLast() override {
        return feed_.done() && !options_.headless && !undo_.asking() && lateAsks_.empty();
    }
    uint64_t quietUntil() override { return feed_.quietUntil(); }
    void displaySwitchedOff() override { outputs_.displaySwitchedOff(); }
    // Each file DOS could not open is reported once on standard error.
    void fileNotOpened(const std::string& dosName, int dosError) override;
    // Each file written, and each that could not be, is reported on standard error.
    void fileWritten(const std::string& dosName, const std::string& hostPath,
                     int dosError) override;
    // A key read begins: an undo or a redo asked late is refused (askAtNextWait).
    void keyAwaited() override;
    // The menu's wait: with an undo history kept, a step's checkpoint and the undos and redos
    // asked for.
    void pressOrKeyAwaited() override;
    // Every output put in place, the text screen printed on the terminal, the process ended.
    // The status is 2 when an output failed.
    [[noreturn]] void terminate(int status) override;

    // Input for the machine, from the tape or the window. It is handed to the front panel. With
    // --save-input it is also written to the saved tape.
    void deliverKey(pc98::Key key);                               // Key::Stop is the break key
    void deliverCtrl(char letter);                                // 'A'..'Z'
    void deliverText(const std::vector<std::string>& characters); // each one's Shift-JIS bytes
    void deliverByte(uint8_t byte);
    void deliverMove(int x, int y); // clamped to the screen
    void deliverButton(pc98::MouseButton button, bool down);
    // A `close` step, the window's close button, or the end of a headless tape.
    void deliverClose();
    // An input event of the tape's language, delivered as above.
    // False for a wait or a shot, which are not input.
    bool deliverEvent(const TapeEvent& event);
    // What was delivered since the last call reaches the program together. It is one step of the
    // saved tape.
    void endInputBatch();
    // Whether the machine has this button down, as delivered.
    bool buttonDown(pc98::MouseButton button) const;

    // Keeps the session's input in `folder` (sessions.h) from the program's first wait for input
    // or the first input delivered on, as an editor session of a real-time host does. A session
    // that cannot be kept goes on, with one line on standard error. Its end says whether the
    // program exited or was closed.
    void keepSession(const std::string& folder) { sessionFolder_ = folder; }
    // The tape is played as fast as the machine goes, in virtual time: nothing comes from it
    // before its wait ends, as headless (quietUntil).
    void playTapeInVirtualTime(bool on) { feed_.playInVirtualTime(on); }

    // An undo or a redo asked for: done at the next menu wait, and written to the saved tape.
    void requestUndo();
    void requestRedo();
    // An undo or a redo asked away from the menu's wait. It is decided at the program's next
    // wait for input. The menu's wait polls the mouse, which may idle once, and then tests the
    // keyboard: so the undo is done at the keyboard test (pressOrKeyAwaited) when that comes
    // before a second idle and before any key read. Anywhere else (the tip's wait, a dialog, a
    // prompt) the program reads a key or idles again first: the undo is then refused
    // (undoRefused) and dropped. Input waits while it is pending.
    void askAtNextWait(bool redo);
    // Whether an undo or a redo asked late waits for its decision.
    bool asksAtNextWait() const { return !lateAsks_.empty(); }
    // Refuses the undos and redos asked late now.
    void refuseLateAsks();
    // Keeps the session's undo history from now on (an editor session, a tape that undoes).
    // With `exactSteps` input is held for the menu's wait (below), so that no step runs into the
    // next. Without it only a tape that undoes is held: a run's input then comes as it would
    // without the history.
    void keepUndoHistory(bool exactSteps = true) {
        keepsUndo_ = true;
        exactSteps_ = exactSteps_ || exactSteps;
    }
    bool keepsUndoHistory() const { return keepsUndo_; }
    UndoHistory& undoHistory() { return undo_; }
    // Whether the program waits at the editor's menu: its wait has come, and no key, text or
    // press has been delivered since. A move or a release leaves it there.
    bool waitsAtMenu() const { return keepsUndo_ && atMenu_; }
    // With an undo history kept, input waits for the menu's wait: one idle poll after the last
    // input, so that a step ending at the menu is seen there before the next input begins another;
    // and while an undo or a redo is asked for. True while input is held.
    bool holdsInputForMenu();

  protected:
    // The tape ran out. Headless runs end; windows go on with their own input.
    virtual void tapeEnded() = 0;
    // Called before the process ends (the window closes its resources).
    virtual void shutdown() {}
    // A tape's `shot`: the screen saved to `path`.
    virtual bool takeShot(const std::string& path, std::string& error) {
        return RunOutputs::saveScreenshot(path, error);
    }

    // An event of a step played from the tape, delivered as deliverEvent does. False for a wait or
    // a shot, which are not input.
    virtual bool deliverPlayed(const TapeEvent& event) { return deliverEvent(event); }

    // The host's own copy of program state, kept with each step of the undo history, and put
    // back when a step is undone or redone.
    virtual std::string hostState() const { return {}; }
    virtual void restoreHostState(const std::string& state) { (void)state; }
    // The undos and redos asked late were refused: the program waited elsewhere first.
    virtual void undoRefused() {}
    // Input the host held while an undo was asked late, delivered once it is decided: at most a
    // batch each wait for input. True when some was delivered.
    virtual bool deliverHeld() { return false; }

    // A DOS name (Shift-JIS) in UTF-8.
    static std::string utf8Name(const std::string& dosName);

    const Options& options_;
    // The last file written or not, as fileWritten reported it.
    WriteOutcome lastWrite_;

  private:
    // Plays a step of the tape. True when it held input (or no wait).
    bool play(const TapeStep& step);
    void save(const TapeEvent& event);
    // The tapes the input is written to: --save-input's and the kept session's.
    std::vector<TapeWriter*> writers() const;
    // The kept session's file begins.
    void beginSession();
    // The kept session's file says how the session ended, and is closed.
    void endSession();

    InputFeed& feed_;
    RunOutputs& outputs_;
    std::set<std::string> notOpened_;      // DOS names already reported
    bool buttonsDown_[2] = {false, false}; // left, right
    UndoHistory undo_;
    std::string sessionFolder_;           // keepSession's, until the session's file begins
    std::unique_ptr<TapeWriter> session_; // the kept session's input
    bool keepsUndo_ = false;
    bool exactSteps_ = false;
    bool menuSeen_ = false; // the menu's wait has come since input was last delivered
    bool held_ = false;     // input was held for one idle poll
    bool atMenu_ = false;   // see waitsAtMenu
    // Keys were delivered since the machine last found its buffer empty. A menu's wait then
    // ends no step: the program has yet to read them.
    bool keysPending_ = false;
    // The undos and redos asked late (true: a redo), in order, and the program's waits for input
    // since they were asked or since the last test of the keyboard at the menu.
    std::vector<bool> lateAsks_;
    int idlesSinceAsked_ = 0;
};

} // namespace host
