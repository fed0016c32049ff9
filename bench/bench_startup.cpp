// Start-up: a headless run of vilo that ends at once (its tape's ESC ends the editor) and
// `vilo --version`, each timed from the start of the process to its exit, the median of many
// runs; and the shared libraries that a headless run maps, counted in /proc/PID/maps while it
// waits at the editor. The vilo run is the one built beside this benchmark, or the one named as
// the first argument.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::string vilo = VILO_COMMAND;
std::string folder; // a temporary folder for the tapes

// Starts vilo with `args`, its standard output and error to /dev/null; the process id, or -1.
pid_t start(const std::vector<std::string>& args) {
    std::vector<char*> argv{vilo.data()};
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, vilo.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status of a run, or -1 when it did not exit by itself.
int finish(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Times each run of vilo with `args` from its start to its exit; a run that does not exit with
// `expected` stops the benchmark.
void timeRuns(benchmark::State& state, const std::vector<std::string>& args, int expected) {
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const int status = finish(start(args));
        const auto end = std::chrono::steady_clock::now();
        if (status != expected) {
            state.SkipWithError(("vilo exited with " + std::to_string(status)).c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
}

// The shared libraries a headless run maps while it waits at the editor: its tape, read from a
// FIFO, takes a screenshot there, and once the screenshot is in place the run has started and
// waits for the next line; -1 when it did not get there.
int mappedLibraries() {
    const std::string fifo = folder + "/tape";
    const std::string shot = folder + "/ready.png";
    ::unlink(fifo.c_str());
    ::unlink(shot.c_str());
    if (::mkfifo(fifo.c_str(), 0600) != 0) return -1;
    const pid_t pid = start({"--headless", "--input", fifo});
    // Opened for reading too, so that the open does not wait for the run.
    const int tape = ::open(fifo.c_str(), O_RDWR);
    int count = -1;
    const std::string first = "shot " + shot + "\n";
    if (pid > 0 && tape >= 0 && ::write(tape, first.data(), first.size()) > 0) {
        struct stat status {};
        for (int i = 0; i < 10000 && ::stat(shot.c_str(), &status) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
        std::set<std::string> libraries;
        for (std::string line; std::getline(maps, line);) {
            const size_t path = line.find('/');
            if (path != std::string::npos && line.find(".so", path) != std::string::npos)
                libraries.insert(line.substr(path));
        }
        if (::stat(shot.c_str(), &status) == 0) count = static_cast<int>(libraries.size());
    }
    const std::string last = "key ESC\n";
    if (tape >= 0 && ::write(tape, last.data(), last.size()) < 0) count = -1;
    if (tape >= 0) ::close(tape);
    if (pid > 0 && count < 0) ::kill(pid, SIGKILL);
    finish(pid);
    return count;
}

void HeadlessStartToExit(benchmark::State& state) {
    const std::string tape = folder + "/esc.tape";
    std::ofstream(tape) << "key ESC\n";
    const int libraries = mappedLibraries();
    if (libraries < 0) {
        state.SkipWithError("the headless run did not reach the editor's wait");
        return;
    }
    // The program's way out: status 1.
    timeRuns(state, {"--headless", "--input", tape}, 1);
    state.counters["shared_libraries"] = libraries;
}
BENCHMARK(HeadlessStartToExit)
    ->Iterations(1)
    ->Repetitions(201)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void VersionStartToExit(benchmark::State& state) {
    timeRuns(state, {"--version"}, 0);
}
BENCHMARK(VersionStartToExit)
    ->Iterations(1)
    ->Repetitions(201)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1) vilo = argv[1];
    char pattern[] = "/tmp/vilo-startup-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    folder = pattern;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove((folder + "/esc.tape").c_str());
    std::remove((folder + "/ready.png").c_str());
    std::remove((folder + "/tape").c_str());
    ::rmdir(folder.c_str());
    return 0;
}
