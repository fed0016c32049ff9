// Undo's latency in an editor session of 513 steps: the hairs' colour and speed, 500 hairs
// planted with the mouse, the density set to 99, then ten growths with their confirming key. The
// program itself runs the session, in a child process, through the real-time host that the window
// and the page share, on a virtual clock. Then it takes the user's Ctrl+Z and Ctrl+Y in turn at
// the menu's wait, and times each from the key to the frame composed after the restore. A window
// then shows that frame at its next retrace.
#include "host/realtime/realtime_host.h"
#include "host/run/options.h"
#include "host/run/tape.h"
#include "pc98/machine.h"
#include "pc98/pc98.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int sessionHairs = 500;
constexpr int sessionGrowths = 10;
constexpr int densityUps = 98; // the density starts at 1
constexpr int speedDowns = 5;  // and the speed at 5
// The undos and redos timed, taken in turn: each restores the state before or after the last
// growth.
constexpr int timedRequests = 40;
// The program's waits for input a request may take before its frame: a few retraces' worth.
constexpr int maxIdleWhileAsked = 1000;

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The session as the user's input: yellow hairs chosen with F5 (the first colour draws black on
// the black page) and speed 0 with F4, each hair's root and tip clicked with the left button, F2
// and the density raised to 99, F1 and its confirming key ten times. bench/web_page.sh types the
// same session into the page's worker build.
std::string sessionTape() {
    std::string tape = "key F5\nkey LEFT\nkey LEFT\nkey RETURN\nkey F4\n";
    for (int i = 0; i < speedDowns; ++i) tape += "key DOWN\n";
    tape += "key RETURN\n";
    unsigned seed = 7;
    for (int i = 0; i < sessionHairs; ++i) {
        seed = seed * 1103515245 + 12345;
        const unsigned x = 40 + (seed >> 8) % 560, y = 90 + (seed >> 4) % 280;
        const unsigned tipX = x - 40 + (seed >> 12) % 81, tipY = y - 20 - (seed >> 16) % 60;
        tape += "move " + std::to_string(x) + " " + std::to_string(y) +
                "; press left\nrelease left\nmove " + std::to_string(tipX) + " " +
                std::to_string(tipY) + "\npress left\nrelease left\n";
    }
    tape += "key F2\n";
    for (int i = 0; i < densityUps; ++i) tape += "key UP\n";
    tape += "key RETURN\n";
    for (int i = 0; i < sessionGrowths; ++i) tape += "key F1\nkey RETURN\n";
    return tape;
}

// What the child process sends back.
struct Measured {
    double buildSeconds = 0;
    double steps = 0;
    double historyBytes = 0;
    double latency[2][timedRequests / 2] = {}; // undos, redos: request to frame composed
    double restore[timedRequests] = {};        // the menu's wait that restored
    double frame[timedRequests] = {};          // the frame composed after it
    double virtualSeconds[timedRequests] = {}; // the request to the frame, on the machine's clock
    bool complete = false;
};

// The real-time host on a virtual clock. The session's tape plays as a user's input who waits
// for each step to end at the menu before the next. Frames are composed from the first request
// on, as the window composes each one it shows.
class SessionHost : public host::RealtimeHost {
  public:
    SessionHost(const host::Options& options, int out) : RealtimeHost(options), out_(out) {
        keepUndoHistory();
    }
    uint64_t realNow() override { return time_; }
    void sleepUntil(uint64_t deadline) override {
        if (deadline > time_) time_ = deadline;
    }
    bool showsFrames() override { return timing_; }
    void ring() override {}

    bool inputIdle() override {
        if (RealtimeHost::inputIdle()) return true;
        // A request refused or lost leaves the program waiting: the run ends without a result.
        if (asked_ && ++idleWhileAsked_ > maxIdleWhileAsked) ::_exit(5);
        if (!ended_ || !waitsAtMenu() || asked_) return false;
        idleWhileAsked_ = 0;
        if (!timing_) {
            m_.buildSeconds = wallSeconds() - start_;
            m_.steps = static_cast<double>(undoHistory().undoable());
            m_.historyBytes = static_cast<double>(undoHistory().bytes());
            timing_ = true; // the frame shown before the first request
            return false;
        }
        if (!framed_) return false;
        if (done_ == timedRequests) {
            m_.complete = true;
            deliverClose();
            endInputBatch();
            return true;
        }
        asked_ = true;
        askedAt_ = wallSeconds();
        askedAtNs_ = time_;
        userLine(done_ % 2 ? "key CTRL+Y" : "key CTRL+Z");
        return false;
    }

    // An undo adds a step to redo, a redo takes one. A new step would leave none.
    void pressOrKeyAwaited() override {
        const size_t before = undoHistory().redoable();
        const double t0 = wallSeconds();
        RealtimeHost::pressOrKeyAwaited();
        const size_t after = undoHistory().redoable();
        if (!asked_ || after != (done_ % 2 ? before - 1 : before + 1)) return;
        m_.restore[done_] = wallSeconds() - t0;
        restored_ = true;
    }

    // While the session is built no frame is composed: growth at the machine's pace on a virtual
    // clock passes thousands of retraces, which a window would show in real time.
    void showFrame() override {
        if (!timing_) return;
        const double t0 = wallSeconds();
        takeNewFrame();
        framed_ = true;
        if (!restored_) return;
        const double t1 = wallSeconds();
        m_.frame[done_] = t1 - t0;
        m_.virtualSeconds[done_] = static_cast<double>(time_ - askedAtNs_) * 1e-9;
        m_.latency[done_ % 2][done_ / 2] = t1 - askedAt_;
        asked_ = restored_ = false;
        ++done_;
    }

    // The outputs are put in place as in any run: the saved tape among them.
    [[noreturn]] void terminate(int status) override {
        if (::write(out_, &m_, sizeof m_) != static_cast<ssize_t>(sizeof m_)) ::_exit(3);
        RealtimeHost::terminate(status);
    }

  protected:
    void tapeEnded() override { ended_ = true; }

  private:
    int out_;
    uint64_t time_ = 0;
    double start_ = wallSeconds();
    bool ended_ = false;    // the session's tape has been played
    bool timing_ = false;   // the session is built: requests are timed
    bool framed_ = false;   // a frame was composed since timing began
    bool asked_ = false;    // a request waits for its restore and frame
    bool restored_ = false; // it was restored; the next frame ends it
    double askedAt_ = 0;
    int idleWhileAsked_ = 0; // the program's waits for input since the request
    uint64_t askedAtNs_ = 0;
    int done_ = 0;
    Measured m_;
};

// Runs the session in a child process, writing what it measured to `out`; --save-input goes to
// `savedTape`. Ends the process.
[[noreturn]] void runSession(int out, const std::string& savedTape) {
    alarm(120); // a session that never comes back to the menu ends
    // The closing screen the run prints is not the benchmark's.
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) ::_exit(4);
    host::Options options;
    options.machine.fixedSeed = true;
    options.machine.seed = 1;
    options.programArgs.push_back("vilo");
    options.saveInputPath = savedTape;
    SessionHost runner(options, out);
    std::string error;
    host::Tape tape;
    if (!host::parseTape(sessionTape(), tape, error) || !runner.openFiles(error)) ::_exit(4);
    runner.setTape(tape);
    if (!pc98::powerOn(runner.machineConfig(), runner, error)) ::_exit(4);
    char name[] = "vilo";
    char* argv[] = {name, nullptr};
    runner.terminate(programMain(1, argv));
}

double mean(const double* v, int n) {
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += v[i];
    return sum / n;
}

void UndoLatency(benchmark::State& state) {
    char dir[] = "/tmp/vilo-bench-XXXXXX";
    if (!mkdtemp(dir)) return state.SkipWithError("no temporary folder");
    const std::string savedTape = std::string(dir) + "/session.tape";
    Measured m;
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) return state.SkipWithError("no pipe");
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            ::close(fds[0]);
            runSession(fds[1], savedTape);
        }
        ::close(fds[1]);
        const ssize_t n = ::read(fds[0], &m, sizeof m);
        ::close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (n != static_cast<ssize_t>(sizeof m) || !m.complete)
            return state.SkipWithError("the session did not run to its end");
        double worst = 0;
        for (const auto& kind : m.latency)
            for (double t : kind) worst = std::max(worst, t);
        state.SetIterationTime(worst);
    }
    struct stat st {};
    const double tapeBytes =
        stat(savedTape.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : 0;
    std::remove(savedTape.c_str());
    rmdir(dir);
    constexpr int half = timedRequests / 2;
    state.counters["steps"] = m.steps;
    state.counters["build_s"] = m.buildSeconds;
    state.counters["undo_ms_mean"] = 1e3 * mean(m.latency[0], half);
    state.counters["undo_ms_max"] = 1e3 * *std::max_element(m.latency[0], m.latency[0] + half);
    state.counters["redo_ms_mean"] = 1e3 * mean(m.latency[1], half);
    state.counters["redo_ms_max"] = 1e3 * *std::max_element(m.latency[1], m.latency[1] + half);
    state.counters["restore_ms_mean"] = 1e3 * mean(m.restore, timedRequests);
    state.counters["frame_ms_mean"] = 1e3 * mean(m.frame, timedRequests);
    state.counters["virtual_ms_max"] =
        1e3 * *std::max_element(m.virtualSeconds, m.virtualSeconds + timedRequests);
    state.counters["history_bytes"] = m.historyBytes;
    state.counters["history_bytes_per_step"] = m.historyBytes / m.steps;
    state.counters["tape_bytes_per_step"] = tapeBytes / m.steps;
    state.SetLabel("the worst undo or redo; target: at most 100 ms");
}
BENCHMARK(UndoLatency)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
