// The kept sessions: every editor session of a real-time host writes its input as it goes into a
// folder of the user's, and `--resume` takes the newest of them up again.
// - A session file is an input tape (the tape writer's, with its seed header). Comment lines after
//   the header hold what a replay needs beyond the tape: the drives, the pace, the near heap, the
//   mouse driver, the drives' free space. The last comment line says how the session ended.
// - Its name is the time it began, in UTC: YYYYMMDD-HHMMSS-NNN.tape, NNN counting sessions begun
//   in the same second. So the names sort by time.
// - The newest `keptSessions` are kept; older ones go when a new session begins.
#pragma once

#include "host/run/options.h"
#include "host/run/tape.h"

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

namespace host {

class TapeWriter;

// How many session files are kept.
constexpr size_t keptSessions = 5;

// The folder of the kept sessions: `vilo/sessions` in $XDG_STATE_HOME, or in ~/.local/state when
// that is unset or not absolute. Empty when neither it nor $HOME is set.
std::string sessionFolder();

// The comment lines (without their '#') a session's file holds for its replay, from the options
// the session runs with (drive A: laid out already).
std::vector<std::string> sessionComments(const Options& options);
// The ending's comment line (without its '#'): by the program's own exit, or by a close (the
// window's close button, the end of the page's input, a signal).
std::string sessionEnding(bool closed);

// Begins a new session file in `folder` (made when missing, private to the user), its comments
// set, and removes all but the newest keptSessions. False with a one-line message.
bool startSession(const std::string& folder, const Options& options, std::time_t now,
                  TapeWriter& writer, std::string& error);
// The session files in `folder`, oldest first (their names sort by time).
std::vector<std::string> sessionFiles(const std::string& folder);

// A kept session read back for --resume.
struct KeptSession {
    std::string path;
    Tape tape; // its input, without the input that ended it
    // What it ran with: the drives, the samples beneath them, the pace, the near heap, the mouse
    // driver, the drives' free space, --user-drive, and the seed its generator was given.
    pc98::Config machine;
    bool userDrive = false;
};

// Reads the session file at `path`. A last line cut short (the file's end without its newline) is
// left out, as is everything from a line the tape reader refuses on. The input that ended the
// session is left out: the `close`, or at the program's own exit the last key. A session cut off
// (no ending) keeps all its input. False with a one-line message when it cannot be read.
bool readSession(const std::string& path, KeptSession& session, std::string& error);

// --resume: takes the newest session in `folder` up, into `options` (its machine's configuration
// and drives, replacing the command line's) and `session` (its tape). False with a one-line
// message: --resume with a script or --input, no session kept, a file that cannot be read.
bool prepareResume(const std::string& folder, Options& options, KeptSession& session,
                   std::string& error);

} // namespace host
