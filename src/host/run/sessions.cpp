// The kept sessions: their folder, their names, the comment lines a replay needs, the pruning to
// the newest few, and reading one back for --resume.
#include "host/run/sessions.h"

#include "host/run/tape_writer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace host {
namespace {

// The words a comment line begins with: "# session drive A=/home/me".
const std::string commentWord = " session ";
const std::string endedWord = "ended: ";
const std::string headerStart = "# vilo input tape;";

// A name as startSession makes it: YYYYMMDD-HHMMSS-NNN.tape.
bool isSessionName(const std::string& name) {
    static const char shape[] = "dddddddd-dddddd-ddd.tape";
    if (name.size() != sizeof shape - 1) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(name[i]));
        if (shape[i] == 'd' ? !digit : name[i] != shape[i]) return false;
    }
    return true;
}

// A folder as an absolute path: resolved when it exists, else from the current folder.
std::string absolute(const std::string& folder) {
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved)) return resolved;
    if (!folder.empty() && folder[0] == '/') return folder;
    if (!::getcwd(resolved, sizeof resolved)) return folder;
    return std::string(resolved) + "/" + folder;
}

std::string driveWord(char letter, const std::string& value) {
    return std::string(1, letter) + "=" + value;
}

// One comment line of the session's (the text after "# session ") into the session.
void readComment(const std::string& text, KeptSession& session, bool& ended, bool& closed) {
    const size_t space = text.find(' ');
    const std::string key = text.substr(0, space);
    const std::string value = space == std::string::npos ? "" : text.substr(space + 1);
    pc98::Config& m = session.machine;
    char letter = 0;
    std::string rest;
    int64_t number = 0;
    if (text.rfind(endedWord, 0) == 0) {
        ended = true;
        closed = text.substr(endedWord.size()) == "close";
    } else if (key == "pace" && value == "off") {
        m.pace = pc98::Pace::Off;
    } else if (key == "no-mouse") {
        m.mouseDriver = false;
    } else if (key == "near-heap" && parseWholeNumber(value, 0, 0x8000, number)) {
        m.nearHeap = static_cast<unsigned>(number);
    } else if (key == "scene-folder") {
        m.findBesideTextFiles = true;
    } else if (key == "user-drive") {
        session.userDrive = true;
    } else if (key == "drive" && driveLetterAndValue(value, letter, rest)) {
        m.drives.push_back({letter, rest});
    } else if (key == "lower" && driveLetterAndValue(value, letter, rest)) {
        m.lowerDrives.push_back({letter, rest});
    } else if (key == "drive-free" && driveLetterAndValue(value, letter, rest) &&
               parseWholeNumber(rest, 0, INT64_MAX, number)) {
        m.driveFree.push_back({letter, number});
    }
}

// The header's seed: "... replay: vilo --headless --seed N ...".
void readHeader(const std::string& line, pc98::Config& machine) {
    const std::string word = " --seed ";
    const size_t at = line.find(word);
    if (at == std::string::npos) return;
    const size_t from = at + word.size();
    const size_t end = line.find(' ', from);
    int64_t seed = 0;
    if (!parseWholeNumber(line.substr(from, end == std::string::npos ? end : end - from), 0,
                          UINT32_MAX, seed))
        return;
    machine.fixedSeed = true;
    machine.seed = static_cast<unsigned>(seed);
}

bool endsInput(const TapeEvent& e, bool closed) {
    using Kind = TapeEvent::Kind;
    if (closed) return e.kind == Kind::Close;
    return e.kind == Kind::Key || e.kind == Kind::Ctrl || e.kind == Kind::Byte ||
           (e.kind == Kind::Text && !e.chars.empty());
}

// Leaves out the input that ended the session: the last `close`, or the last key.
void dropEnding(Tape& tape, bool closed) {
    for (size_t s = tape.steps.size(); s-- > 0;) {
        std::vector<TapeEvent>& events = tape.steps[s].events;
        for (size_t e = events.size(); e-- > 0;) {
            if (!endsInput(events[e], closed)) continue;
            if (events[e].kind == TapeEvent::Kind::Text && events[e].chars.size() > 1)
                events[e].chars.pop_back();
            else
                events.erase(events.begin() + static_cast<std::ptrdiff_t>(e));
            if (events.empty())
                tape.steps.erase(tape.steps.begin() + static_cast<std::ptrdiff_t>(s));
            return;
        }
    }
}

} // namespace

std::string sessionFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/vilo/sessions";
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    return std::string(home) + "/.local/state/vilo/sessions";
}

std::vector<std::string> sessionComments(const Options& options) {
    const pc98::Config& m = options.machine;
    std::vector<std::string> lines;
    const auto add = [&](const std::string& text) { lines.push_back(commentWord + text); };
    // Drives not mapped are the current folder. A: is written as it is, so that a resume from
    // another folder finds the same files.
    bool driveA = false;
    for (const pc98::DriveMapping& d : m.drives) {
        add("drive " + driveWord(d.letter, absolute(d.directory)));
        driveA = driveA || d.letter == 'A';
    }
    if (!driveA) add("drive " + driveWord('A', absolute(".")));
    for (const pc98::DriveMapping& d : m.lowerDrives)
        add("lower " + driveWord(d.letter, absolute(d.directory)));
    for (const pc98::DriveSpace& d : m.driveFree)
        add("drive-free " + driveWord(d.letter, std::to_string(d.bytes)));
    if (options.userDrive) add("user-drive");
    if (m.pace == pc98::Pace::Off) add("pace off");
    if (!m.mouseDriver) add("no-mouse");
    if (m.nearHeap != pc98::Config{}.nearHeap) add("near-heap " + std::to_string(m.nearHeap));
    if (m.findBesideTextFiles) add("scene-folder");
    return lines;
}

std::string sessionEnding(bool closed) {
    return commentWord + endedWord + (closed ? "close" : "exit");
}

std::vector<std::string> sessionFiles(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (isSessionName(entry->d_name)) names.push_back(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    for (std::string& name : names) name = folder + "/" + name;
    return names;
}

bool startSession(const std::string& folder, const Options& options, std::time_t now,
                  TapeWriter& writer, std::string& error) {
    if (!makePrivateFolders(folder)) {
        error = "cannot keep the session in " + folder + ": " + std::strerror(errno);
        return false;
    }
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    // The number after the sessions of the same second already there.
    int number = 0;
    const std::vector<std::string> before = sessionFiles(folder);
    for (const std::string& path : before) {
        const std::string name = path.substr(folder.size() + 1);
        if (name.compare(0, 15, stamp) == 0) number = std::atoi(name.c_str() + 16) + 1;
    }
    for (;; ++number) {
        if (number > 999) {
            error = "cannot keep the session in " + folder + ": too many sessions this second";
            return false;
        }
        char name[48];
        std::snprintf(name, sizeof name, "%s-%03d.tape", stamp, number);
        if (writer.openInPlace(folder + "/" + name, error)) break;
        if (errno != EEXIST) {
            error = "cannot keep the session: " + error;
            return false;
        }
    }
    writer.setPace(options.machine.pace);
    writer.setHeaderComments(sessionComments(options));
    const std::vector<std::string> kept = sessionFiles(folder);
    for (size_t i = 0; i + keptSessions < kept.size(); ++i) std::remove(kept[i].c_str());
    return true;
}

bool readSession(const std::string& path, KeptSession& session, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot read the session " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
    // A power cut may leave the last line unfinished.
    const size_t lastNewline = text.rfind('\n');
    text.erase(lastNewline == std::string::npos ? 0 : lastNewline + 1);
    session = KeptSession{};
    session.path = path;
    bool ended = false;
    bool closed = false;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = text.substr(at, end - at);
        if (line.rfind(headerStart, 0) == 0) readHeader(line, session.machine);
        if (line.rfind("#" + commentWord, 0) == 0)
            readComment(line.substr(1 + commentWord.size()), session, ended, closed);
    }
    TapeReader reader;
    reader.openText(text, path);
    TapeStep step;
    std::string refused;
    while (reader.next(step, refused)) session.tape.steps.push_back(std::move(step));
    if (ended) dropEnding(session.tape, closed);
    return true;
}

bool prepareResume(const std::string& folder, Options& options, KeptSession& session,
                   std::string& error) {
    if (options.programArgs.size() > 1) {
        error = "--resume takes no script: " + options.firstScript;
        return false;
    }
    if (!options.inputTape.empty()) {
        error = "--resume and --input cannot go together";
        return false;
    }
    if (folder.empty()) {
        error = "nothing to resume: neither XDG_STATE_HOME nor HOME is set";
        return false;
    }
    const std::vector<std::string> files = sessionFiles(folder);
    if (files.empty()) {
        error = "nothing to resume: no session kept in " + folder;
        return false;
    }
    if (!readSession(files.back(), session, error)) return false;
    options.machine = session.machine;
    options.userDrive = session.userDrive;
    return true;
}

} // namespace host
