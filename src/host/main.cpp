// vilo's entry: reads the command line, opens the window (or the headless runner), switches the
// machine on and hands over to the program.
#include "host/headless_host.h"
#include "host/options.h"
#include "host/tape.h"
#include "host/window_host.h"
#include "pc98/machine.h"
#include "pc98/pc98.h"

#include <csignal>
#include <cstdio>
#include <vector>

namespace {

// Runs when SIGINT arrives and turns it into the machine's break key, so Ctrl+C in the terminal no
// longer ends the process by the system's default action.
void onInterrupt(int) {
    pc98::breakKey();
}

int fail(const std::string& message) {
    std::fprintf(stderr, "vilo: %s\n", message.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    host::Options options;
    std::string error;
    // The whole line is parsed before help or version is looked at, so `vilo --help --scale 99`
    // ends here with status 2.
    if (!host::parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "vilo: %s\n%s", error.c_str(), host::usage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(host::usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("vilo 1.0");
        return 0;
    }

    host::Tape tape;
    if (!options.inputTape.empty() && !host::loadTapeFile(options.inputTape, tape, error))
        return fail(error);

    std::unique_ptr<host::RunHost> runner;
    if (options.headless) {
        runner = host::makeHeadless(options);
    } else {
        runner = host::openWindow(options, error);
        if (!runner) return fail(error);
    }
    runner->setTape(std::move(tape));
    // The tape is handed over first, so the runner already holds it when the machine is switched
    // on.
    if (!pc98::powerOn(options.machine, *runner, error)) return fail(error);

    std::signal(SIGINT, onInterrupt);

    std::vector<char*> args;
    // These pointers lead into the strings of options.programArgs, which must not be changed or
    // resized while the program runs.
    for (std::string& a : options.programArgs) args.push_back(a.data());
    args.push_back(nullptr);
    int status = programMain(static_cast<int>(args.size()) - 1, args.data());
    runner->terminate(status);
}
