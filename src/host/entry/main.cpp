// vilo's entry, step by step:
// 1. It makes sure of the standard descriptors and reads the command line.
// 2. It lays out drive A:, with the installed samples beneath it. With --resume it takes the last
//    kept session's drives and machine instead.
// 3. It opens the window or the headless runner, and the run's files. The window comes from the
//    window module, loaded only then. An editor session in it is kept as it goes.
// 4. It switches the machine on and hands over to the program.
#include "host/entry/front_end.h"
#include "host/run/headless_host.h"
#include "host/run/options.h"
#include "host/run/sessions.h"
#include "host/run/tape.h"
#include "pc98/machine.h"
#include "pc98/pc98.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <limits.h>
#include <memory>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A standard descriptor closed at start would be taken by the next file opened (the trace, the
// console log). The terminal output would then land in it. So each closed one gets /dev/null.
void openClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened >= 0) ::close(opened);
    }
}

// SIGINT (Ctrl+C in the terminal), SIGTERM and SIGHUP end the run as the close button does.
// The program's way out runs at the next call into the machine. switchOff only sets a flag.
volatile std::sig_atomic_t endSignalled = 0; // a signal came before the machine was on

void onEndSignal(int) {
    endSignalled = 1;
    pc98::switchOff();
}

// Without SA_RESTART. So a read the run waits in (a tape from a pipe) returns, and the run ends.
void catchEndSignals() {
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

// A pipe whose reader has gone (`--trace /dev/stdout | head`) fails its writes with EPIPE.
// The outputs report that at the end like any write error. It does not kill the process with the
// other outputs unfinished.
void ignoreBrokenPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The sample pictures' folder, found from the executable's own folder (links resolved) as the
// window module is: `samples` beside it in the build tree (a link to assets/samples), else where
// the installation puts them relative to it. Empty when neither is there, or where the
// executable's folder is unknown (the WebAssembly build, whose page gives its own drive).
std::string samplesFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof path)) return {};
    const std::string file(path, static_cast<size_t>(n));
    const std::string dir = file.substr(0, file.rfind('/'));
    if (isFolder(dir + "/samples")) return dir + "/samples";
#ifdef VILO_SAMPLES_FROM_BINDIR
    if (isFolder(dir + "/" VILO_SAMPLES_FROM_BINDIR)) return dir + "/" VILO_SAMPLES_FROM_BINDIR;
#endif
    return {};
}

int fail(const std::string& message) {
    std::fprintf(stderr, "vilo: %s\n", message.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    openClosedStandardDescriptors();
    catchEndSignals();
    ignoreBrokenPipes();
    // Mesa would keep a shader cache in the home folder; vilo writes nothing there.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    host::Options options;
    std::string error;
    if (!host::parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "vilo: %s\nTry 'vilo --help' for more information.\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(host::usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("vilo " VILO_VERSION);
        return 0;
    }

    host::KeptSession resumed;
    if (options.resume) {
        if (!host::prepareResume(host::sessionFolder(), options, resumed, error))
            return fail(error);
    } else if (!host::layDriveA(options, samplesFolder(), error)) {
        return fail(error);
    }

    std::unique_ptr<host::RunHost> runner;
    if (options.headless) {
        runner = host::makeHeadless(options);
    } else {
#if VILO_WINDOW
        runner = host::openFrontEnd(options, error);
        if (!runner) return fail(error);
        // An editor session is kept; a headless run keeps nothing, nor does playback.
        if (options.programArgs.size() <= 1) runner->keepSession(host::sessionFolder());
#else
        return fail("this vilo is built without a window; run with --headless");
#endif
    }
    // The session taken up is replayed first, in virtual time, then the run goes on from there.
    if (options.resume) {
        runner->setTape(std::move(resumed.tape));
        runner->catchUpWithTape();
    }
    // The input tape, and every output started. One that cannot be read or created ends the run
    // before anything runs.
    if (!runner->openFiles(error)) return fail(error);
    if (!pc98::powerOn(runner->machineConfig(), *runner, error)) return fail(error);

    // Switching on cleared the flag of a signal that came before. So the way out runs at once.
    if (endSignalled) pc98::switchOff();

    std::vector<char*> args;
    for (std::string& a : options.programArgs) args.push_back(a.data());
    args.push_back(nullptr);
    int status = programMain(static_cast<int>(args.size()) - 1, args.data());
    runner->terminate(status);
}
