// The real-time host: what the window and the page both do on top of the run.
// - The user's input is delivered with the house's rules.
// - The legend follows row 25, with the host's notes: that hairs grow, what F7 and F8 did, how
//   to treat a name offered again. At the editor's menu it gives the undo keys with their steps.
// - The title follows the script being played.
// - Each composed frame is handed over once.
// - A clip of the screen as shown is recorded between two input lines, `record start` and
//   `record stop`, when the front end names where it goes.
// - A resumed session catches up with its tape in virtual time, nothing shown or sounded, then
//   goes live on the front end's clock, offset to where the virtual one got.
// A front end adds only its platform: SDL's window and events, or the page's messages, and its
// real clock.
#pragma once

#include "host/run/gif_recorder.h"
#include "host/run/messages.h"
#include "host/run/run_host.h"
#include "host/run/tape.h"
#include "host/window_support/legend.h"
#include "pc98/machine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host {

class RealtimeHost : public RunHost {
  public:
    // An editor session (no script named) keeps its undo history. Its input is not held for the
    // menu's wait: a tape played into it comes as it comes in a run without the history (the
    // page's recording equals the native one), unless it undoes.
    explicit RealtimeHost(const Options& options) : RunHost(options) {
        if (options.programArgs.size() <= 1) keepUndoHistory(false);
    }

    // The program waits for input: hairs no longer grow.
    bool inputIdle() override;
    // Not while input held behind an undo waits to be delivered.
    bool idleMayLast() override { return held_.empty() && MachineLink::idleMayLast(); }
    // Reported as every host reports them, and noted in the legend: a picture F7 did not find,
    // a scene F8 wrote or could not write.
    void fileNotOpened(const std::string& dosName, int dosError) override;
    void fileWritten(const std::string& dosName, const std::string& hostPath,
                     int dosError) override;

    // How long a note on what was done shows on the menu bar: 6 seconds of retraces.
    static constexpr uint64_t noteRetraces = 339;

    // The machine's clock, its sleeps, its frames and its bell: the front end's, except while the
    // host catches up with a tape (catchUpWithTape). Then the clock is virtual and jumps to each
    // deadline, and nothing is shown or sounded. The undo history still hears the bell.
    uint64_t now() final;
    void waitUntil(uint64_t deadline) final;
    void presentFrame() final;
    void bell() final;
    bool showsFrames() override { return !catchingUp_; }
    void catchUpWithTape() override;
    // Whether the host still catches up with its tape.
    bool catchingUp() const { return catchingUp_; }

  protected:
    // The tape ran out: a real-time host goes on with the user's input. One it caught up with
    // goes live.
    void tapeEnded() override;

    // The front end's platform. Its clock in nanoseconds, monotonic; a sleep until a time of that
    // clock or until input comes; the frame of the current retrace shown; the beep.
    virtual uint64_t realNow() = 0;
    virtual void sleepUntil(uint64_t realDeadline) = 0;
    virtual void showFrame() = 0;
    virtual void ring() = 0;
    // A frame passed unshown while catching up: a front end that shares its thread may yield.
    virtual void frameCaughtUp() {}

    // The user's input. Any key or text but the break key ends the first-run tip.
    void userKey(pc98::Key key);
    // In an editor session CTRL+Z undoes, and CTRL+Y and CTRL+SHIFT+Z redo: the host takes them
    // and they never reach the program. Elsewhere they are the program's control codes.
    void userCtrl(char letter, bool shift = false);
    // An undo or a redo, taken at the menu's wait. Asked elsewhere, it is decided at the
    // program's next wait for input (MachineLink::askAtNextWait): done when that is the menu's
    // (a hair just planted, a growth just ended), refused when it is the hair's tip, a dialog or
    // a prompt. While hairs grow it is refused at once: growth waits for no input until it is
    // done. The legend notes a refusal for a while. The user's keys, text and buttons that come
    // while it is pending are held, and reach the program after it in their order.
    void userUndo(bool redo);
    // False when there is no character to type.
    bool userText(const std::vector<std::string>& characters);
    void userByte(uint8_t byte);
    // A press always reaches the machine. A release reaches it only for a button it has down.
    // So no button stays down, and no stray release reaches the program.
    bool buttonReaches(pc98::MouseButton button, bool down) const;
    // False when nothing was delivered.
    bool userButton(pc98::MouseButton button, bool down);

    // What a line of the tape's language did, as a front end's input.
    enum class Took {
        Nothing,
        Input,  // keys, text, motion or close: more may follow in the same batch
        Button, // a button: the program must see it before the next input is taken
    };
    // Delivers one line of the tape's language as the user's input.
    // - `record start` and `record stop` start and end a clip. They are the host's, not the
    //   program's input: a saved tape leaves them out.
    // - A line the language does not read is left out.
    // - A `wait` is ignored.
    // - A `shot` goes to shotAsked.
    // - An `undo` or a `redo` is input, as its key is: a machine asleep wakes for it.
    Took userLine(const std::string& line);
    // Where a clip asked for by `record start` is written, asked once as it starts. "" (the
    // default): no clips.
    virtual std::string clipPath() const { return ""; }
    // A clip was finished and put in place at `path`.
    virtual void clipFinished(const std::string& path) { (void)path; }
    bool clipping() const { return clip_ != nullptr; }
    // While --record or a clip records, the machine gives up no time it lags behind: the frames
    // recorded are those of a run at the machine's own pace, as a headless --record has them.
    bool keepsEveryRetrace() override { return recording() || clipping(); }
    // Starts a clip at the current retrace, with the screen as it is now. A clip that cannot be
    // written is reported on the standard error; the run goes on.
    void startClip();
    // Ends the clip with the screen as it is now, lasting until the next retrace.
    void finishClip();
    // A `shot` in a line of input: `afterInput` when the same line delivered input before it.
    virtual void shotAsked(bool afterInput) { (void)afterInput; }
    // How the legend names the host folder a file was written in, or not. The window names it as
    // it is; the page names its drive as the user knows it.
    virtual std::string folderShown(const std::string& folder) const { return folder; }
    // Whether the desktop's file manager opens saved scenes (the hint for a name without .HAI).
    virtual bool fileManagerOpensScenes() const { return true; }

    // Composes the frame of the current retrace, and records it with --record.
    // True when it differs from the frame shown. It is then the frame shown, and previousFrame
    // the one before.
    bool takeNewFrame();
    const pc98::ScreenImage& shownFrame() const { return *shown_; }
    const pc98::ScreenImage& previousFrame() const { return *composed_; }

    // The legend for row 25 as it reads now. True when it changed since the last call. A row
    // emptied for a moment keeps the legend it had. So the legend does not flicker.
    bool followLegend();
    const Legend& legend() const { return legend_; }
    // Whether the line editor takes a name now: the dialog's message has a name typed into it.
    bool legendTakesName() const { return takesName_; }
    // The script being played, as its caption names it ("" before the first caption). True from
    // takePlayingChange when it changed since the last call.
    const std::string& playing() const { return playing_; }
    bool takePlayingChange() { return std::exchange(playingChanged_, false); }

  private:
    // While catching up, the tape's keys and text are the user's: they end the first-run tip, and
    // the names F7 accepts are followed, as they were in the session.
    bool deliverPlayed(const TapeEvent& event) override;
    // The end of the catch-up: the clock goes on from where the virtual one got, and the screen
    // shows.
    void goLive();

    // What row 25 shows, as far as the notes go.
    enum class Row { Other, Menu, Ready, LoadDialog, SaveDialog, Caption };
    Row rowOf(const Translation& t) const;
    // The host's state the undo history keeps with each step: the picture a scene names.
    std::string hostState() const override;
    void restoreHostState(const std::string& state) override;
    void undoRefused() override { refusedUntil_ = pc98::retraceCount() + noteRetraces; }
    // Input held behind an undo asked late: true when `event` was held.
    bool holds(const TapeEvent& event);
    bool deliverHeld() override;
    // Delivers one event of the user's: keys, text, bytes, control codes and buttons.
    void deliverUsers(const TapeEvent& event);
    // The notes under the row's legend now.
    std::vector<std::string> notes() const;
    // The undo keys the menu's legend shows in an editor session: Ctrl+Z with the steps that can
    // be undone, Ctrl+Y with those that can be redone, each only when there is one. None away
    // from the menu, nor while hairs grow: the keys are refused there.
    std::string undoKeys();
    // Row 25 went from one kind to another.
    void rowChanged(Row now);
    // Follows row 25 as it reads now (not blank): its kind, the name in a name dialog, the script
    // in a caption. `t` is its translation; false when the table lacks it.
    bool followRow(const std::string& row, Translation& t);
    void typed() {
        nothingTyped_ = false;
        typedInDialog_ = true;
    }
    // A key that ends the line editor with the name accepted.
    void accepted(pc98::Key key);

    bool nothingTyped_ = true; // no key or text typed since the start: the first-run tip shows
    Legend legend_;
    bool takesName_ = false;
    Row row_ = Row::Other;        // the kind of the last row that was not blank
    std::string name_;            // the name in the last name dialog's row
    bool growing_ = false;        // hairs grow: from the answer to "Ready?" to the next wait
    bool grown_ = false;          // the growth's closing bell rang: it is done
    std::vector<TapeEvent> held_; // the user's input behind an undo asked late, in order
    bool typedInDialog_ = false;  // a key typed since the name dialog was offered
    // F7: the base name whose plane files are being looked for, how many of them were not found,
    // and the note once none was.
    std::string planeBase_;
    int planesMissing_ = 0;
    std::string notFound_;
    // The picture a scene saved now names: the name last accepted in F7, whether it was not found
    // (F7 left after that), and the name the last failed load looked for.
    std::string pictureName_;
    bool pictureMissing_ = false;
    std::string missingName_;
    bool failedInDialog_ = false;    // a load failed in this F7 dialog
    bool acceptedSinceFail_ = false; // a name accepted in it since (or since it was offered)
    std::string acceptedName_;
    uint64_t pictureNoteUntil_ = 0;  // the retrace until which the picture's note shows
    std::string notSaved_;           // F8: why the scene was not written
    std::vector<std::string> saved_; // F8: the scene written, and the hint on its name
    uint64_t savedUntil_ = 0;        // the retrace until which saved_ shows on the menu bar
    uint64_t refusedUntil_ = 0;      // the retrace until which an undo refused is noted
    std::string playing_;
    bool playingChanged_ = false;
    bool catchingUp_ = false;
    uint64_t virtualNow_ = 0; // the clock while catching up
    // Live after a catch-up: the clock is liveFrom_ plus the front end's time since liveAt_.
    uint64_t liveFrom_ = 0;
    uint64_t liveAt_ = 0;
    std::unique_ptr<GifRecorder> clip_; // the clip being recorded
    std::string clipPath_;              // where it goes, asked of clipPath() at its start
    // The frame being composed, and the one shown.
    std::unique_ptr<pc98::ScreenImage> composed_ = std::make_unique<pc98::ScreenImage>();
    std::unique_ptr<pc98::ScreenImage> shown_ = std::make_unique<pc98::ScreenImage>();
};

} // namespace host
