// The machine's front panel, used by the host. It switches the machine on with a configuration.
// It holds the link through which the machine asks the host for time, sleep, frames, sound and
// input. It takes the input the host feeds in: keys, typed bytes, mouse, break, power-off. And it
// gives the screen the host shows.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace pc98 {

// The display's timing: 440 lines a frame at 24.83 kHz, so 56.43 frames (and retraces) a second.
constexpr double lineRate = 24830.0;
constexpr uint64_t linesPerFrame = 440;
constexpr double frameRate = lineRate / static_cast<double>(linesPerFrame);
// The last retrace the machine's clock reaches with as much again to spare. (The clock counts
// nanoseconds since power-on in 64 bits.) That is the retraces in 2^63 ns, some 292 years of the
// display. A host lets no wait of its own run past it.
constexpr uint64_t lastRetrace = static_cast<uint64_t>(
    9223372036854775808.0 / (static_cast<double>(linesPerFrame) * 1e9 / lineRate));

// What the host provides to the machine.
class HostLink {
  public:
    virtual ~HostLink() = default;
    // Monotonic time in nanoseconds. The machine counts its own time from the value at power-on.
    virtual uint64_t now() = 0;
    // Sleeps until `deadline` (a now() value) or until the host has delivered new input, whichever
    // comes first. Headless hosts advance their virtual clock to the deadline.
    virtual void waitUntil(uint64_t deadline) = 0;
    // A vertical retrace has begun since the last frame: show the screen (composeScreen).
    virtual void presentFrame() = 0;
    // The program waits for input and nothing is pending. The host may deliver the next step of
    // its input tape; returns true when it delivered something.
    virtual bool inputIdle() = 0;
    // Whether a wait for input may last past the next retrace when the screen has not changed
    // (until new input, or until the blink phases change). False while a tape waits for retraces.
    virtual bool idleMayLast() { return false; }
    // The retrace number before which the host will deliver no input (a headless tape's wait);
    // 0 when it may deliver some at any retrace. A wait for input with nothing new to show may
    // sleep until that retrace begins. When frames are shown and the phases show, it sleeps only
    // to the next change of the blink phases; else straight to that retrace.
    virtual uint64_t quietUntil() { return 0; }
    // Whether presentFrame shows or keeps the frames (false: a headless run without --record).
    virtual bool showsFrames() { return true; }
    // Whether the machine may never give up time it lags behind the host's clock. A host that
    // records the frames says so: its frames then fall where a run that never lagged has them.
    virtual bool keepsEveryRetrace() { return false; }
    // The program asks DOS for a key from the console, to wait for one if none is typed ahead:
    // called as each such read begins, before it takes the key.
    virtual void keyAwaited() {}
    // The program tests the keyboard's status (INT 21h function 0Bh) after a reading of the mouse
    // with both buttons up: a loop that waits for a press or a key. The host may take a
    // checkpoint here, or restore one taken here. Called as the test begins, before it reads the
    // buffer.
    virtual void pressOrKeyAwaited() {}
    // A BEL reached the console.
    virtual void bell() = 0;
    // The display was switched off (port A2h <- 0Ch); the screen as it looked just before.
    virtual void displaySwitchedOff() = 0;
    // DOS could not open the file the program named (INT 21h function 3Dh). The name is the DOS
    // name as the program gave it (Shift-JIS). The error is DOS's code: 2 file not found, 3 path
    // not found, 5 access denied, ...
    virtual void fileNotOpened(const std::string& dosName, int dosError) {
        (void)dosName;
        (void)dosError;
    }
    // A file the program opened for writing from scratch (a stream opened with "w") was closed,
    // or could not be created. `hostPath` is the host file its DOS name stands for ("" when it
    // stands for none). The error is DOS's code: 0 when the file was written whole and put in
    // place; else the create's (3 path not found, 5 access denied, ...) or 29 (write fault) when
    // a write failed and the file was dropped.
    virtual void fileWritten(const std::string& dosName, const std::string& hostPath,
                             int dosError) {
        (void)dosName;
        (void)hostPath;
        (void)dosError;
    }
    // The process ends with this status. Does not return.
    [[noreturn]] virtual void terminate(int status) = 0;
};

// The status a run ends with when the machine runs out of one of its fixed tables. Those are its
// routine bindings and the far addresses for the program's interrupt routines. A message on
// standard error names the table.
constexpr int machineLimitStatus = 70;

struct DriveMapping {
    char letter = 'A';
    std::string directory;
};

// A drive with only `bytes` free for the run: writes to its files use them up, and one that does
// not fit is cut short as on a full disk.
struct DriveSpace {
    char letter = 'A';
    int64_t bytes = 0;
};

// How the machine's clock counts the work the program hands it: at the pace of the PC-9801 it
// stands in for (pace.h), or not at all, as an instant machine.
enum class Pace : uint8_t { PC98, Off };

struct Config {
    Pace pace = Pace::PC98;                // --pace
    bool mouseDriver = true;               // false: INT 33h function 0 answers 0
    std::vector<DriveMapping> drives;      // drives not listed map to the current directory
    std::vector<DriveSpace> driveFree;     // drives not listed have the host's free space
    std::FILE* traceStream = nullptr;      // the host's stream for the trace; nullptr: none
    std::FILE* consoleLogStream = nullptr; // the host's stream for the console log; nullptr: none
    unsigned nearHeap = 0x8000;            // bytes the program's near heap may hand out
    bool fixedSeed = false;                // srand takes `seed` instead of its argument
    unsigned seed = 0;
    // While the program reads a text file (a hair script), names it reads meanwhile are found
    // beside that file first, whatever their drive (--scene-folder).
    bool findBesideTextFiles = false;
    // Folders beneath drives, only read: a name to read that its drive lacks is found in the
    // drive's folder here. Every write goes to the drive itself.
    std::vector<DriveMapping> lowerDrives;
};

// Switches the machine on: memory, interrupt table, BIOS, DOS and drivers in their start state.
// Returns false with a message in `error` when it cannot be; at present nothing in it can fail,
// the files it writes being the host's streams.
bool powerOn(const Config& config, HostLink& host, std::string& error);
// Flushes the trace and the console log (the host calls it before the process ends).
void flushLogs();
// Flushes them and lets go of the host's streams (which the host then puts in place).
void closeLogs();

// The keys of the PC-9801 keyboard that the host can press.
enum class Key : uint8_t {
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    ShiftF1,
    ShiftF2,
    ShiftF3,
    ShiftF4,
    ShiftF5,
    ShiftF6,
    ShiftF7,
    ShiftF8,
    ShiftF9,
    ShiftF10,
    RollUp,
    RollDown,
    Ins,
    Del,
    Up,
    Left,
    Right,
    Down,
    HomeClr,
    Help,
    ShiftHomeClr,
    Esc,
    Return,
    Bs,
    Tab,
    Space,
    Stop,
};

// A key press through the key table installed at this moment.
void pressKey(Key key);
// CTRL+letter, letter 'A'..'Z': its control code; CTRL+C is the break key.
void pressCtrl(char letter);
// Typed text: bytes (Shift-JIS) into the keyboard buffer as they are.
void typeBytes(const uint8_t* bytes, int count);
// The break key (STOP, CTRL+C, SIGINT): handled at the next call into the machine. Safe to call
// from a signal handler.
void breakKey();
// Mouse position in screen coordinates (clamped to 0..639, 0..399) and buttons.
void mouseMoveTo(int x, int y);
enum class MouseButton : uint8_t { Left, Right };
void mouseButton(MouseButton button, bool down);
// The window closed or the tape ended: the program's way out runs at the next call into the
// machine (or at once from a wait inside the machine). Without a way out the host's terminate
// ends the process with status 1. Safe to call from a signal handler (it only sets a flag).
void switchOff();
bool switchedOff();

// The screen as the monitor shows it: 640 x 400 pixels, 0x00RRGGBB.
constexpr int screenWidth = 640;
constexpr int screenHeight = 400;
struct ScreenImage {
    uint32_t pixels[screenWidth * screenHeight];
};
struct ComposeOptions {
    bool blinkShown = true;  // blinking text lit
    bool cursorShown = true; // text cursor in its lit phase (when the cursor is visible)
    bool pointer = true;     // the mouse pointer, when the driver shows it
};
// Composes graphics page 0 through the palette, the text screen over it, the cursor and the
// pointer.
void composeScreen(ScreenImage& image, const ComposeOptions& options);
// The frame for the host to present: composes the screen into `image` and returns true. Not so
// when the frame would look exactly like the one this returned last; then `image` is left as it
// is and false is returned. A frame looks the same when all of these hold:
//   the graphics bytes written since equal what it showed;
//   the palette, display switch, text screen, cursor and pointer are as they were;
//   the phases differ only where nothing shows them.
// Finding an equal frame costs a look at the bytes written since it, not a frame. Any other
// composeScreen in between makes the next frame new.
bool composeNewFrame(ScreenImage& image, const ComposeOptions& options);
// Frames composed so far in the process, for any purpose: a count that only grows, which tests
// and benchmarks take differences of.
uint64_t framesComposed();
// Changes to what the screen shows since power-on; equal values mean an identical frame (with the
// same phases).
uint64_t screenGeneration();
// Blink and cursor phases for the frame of retrace number `retrace`.
ComposeOptions framePhases(uint64_t retrace);
// Whether the phases change the screen now: blinking text on it, or the cursor shown.
bool phasesShown();
// The first retrace after `retrace` whose blink or cursor phase differs from its own.
uint64_t nextPhaseChange(uint64_t retrace);
// Whether the graphics display is switched on (port A2h).
bool graphicsDisplayOn();
// Graphics page 0, the one shown, as it is now: the B, R, G and E planes, each 400 rows of 80
// bytes with bit 7 the leftmost pixel.
void readDisplayPage(uint8_t planes[4][32000]);
// The analog palette as it is now: red, green and blue levels (0 to 15) of each of the 16 entries.
void readPalette(uint8_t levels[16][3]);
// Number of retraces that have begun since power-on.
uint64_t retraceCount();

// Where the mouse driver shows the pointer; false when hidden (or no driver).
bool pointerShown(int& x, int& y);
// A position the program set with the driver (function 4), for the host to move its own pointer
// to; false when there is none since the last call.
bool takePointerWarp(int& x, int& y);
// Whether the program uses the mouse driver: it has reset the resident driver (function 0) since
// power-on.
bool mouseDriverInUse();

// The seed the runtime's generator was last given by srand, after --seed replaced it; false when
// the program has not called srand since power-on.
bool lastRandomSeed(unsigned& seed);

// The runtime's text stream that the program read a byte from last, while it stays open. Gives
// the DOS name it was opened by (Shift-JIS, as the program gave it). Gives the line that byte
// belongs to, counted by the line feeds read before it: 1 is the first, and a line read in pieces
// keeps its number. False when no text stream has been read since power-on, or when the last one
// read is closed.
bool textStreamPosition(std::string& dosName, unsigned& line);

// The text screen for the terminal after exit: rows from the top to the last non-blank one,
// trailing blanks removed, as Shift-JIS bytes, with the attribute of each cell.
struct TextLine {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> attributes; // one per byte
};
std::vector<TextLine> textScreenLines();

// A checkpoint: the machine's state and the program's process-wide state, as they were when it
// was taken. It holds neither the host's streams nor the files on the drives.
// The state is cut into chunks, and the chunks are gathered into blocks, a table of chunks each.
// A chunk equal to the one at its place in the checkpoint taken before is shared with it. So is a
// block whose chunks are all shared. A step then costs the chunks it changed, and the tables of
// their blocks.
// The chunk's size: small enough that a hair planted copies little beside it.
constexpr size_t checkpointChunk = 1024;
// The chunks a block holds: few enough that a block changed costs little beside its chunks.
constexpr size_t checkpointBlockChunks = 16;
// A chunk's bytes. The last chunk of a part of the state may be partial: its bytes past the
// part's end are zero.
using CheckpointChunk = std::array<uint8_t, checkpointChunk>;
struct CheckpointBlock {
    // The chunks in order. The last block of all may hold fewer: the rest are null.
    std::array<std::shared_ptr<const CheckpointChunk>, checkpointBlockChunks> chunks;
};
struct Checkpoint {
    std::vector<std::shared_ptr<const CheckpointBlock>> blocks;
};
// Copies the state into `out`, sharing the chunks of `previous` (may be null) that are equal.
// Refuses while the program has a DOS file open (a stream holds one too): a restore could not put
// back the host's file, its position or what was written. Then it returns false and leaves `out`
// as it was.
bool takeCheckpoint(Checkpoint& out, const Checkpoint* previous);
// Puts the state back as `checkpoint` holds it. The next frame is composed anew. Call it only
// where the checkpoint was taken, at the same wait for input.
void restoreCheckpoint(const Checkpoint& checkpoint);
// The bytes a checkpoint copies in full.
size_t checkpointStateBytes();

} // namespace pc98
