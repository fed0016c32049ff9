// Runs the program in a host of the run, as vilo's entry does: the run's files opened, the
// machine switched on, the program given the options' arguments. For death tests: it does not
// return, since the run ends the process (status 3 when the host cannot start).
#pragma once

#include "host/run/options.h"
#include "host/run/run_host.h"
#include "pc98/machine.h"
#include "pc98/pc98.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace test {

[[noreturn]] inline void runProgramIn(host::RunHost& runner, host::Options& options) {
    std::string error;
    if (!runner.openFiles(error) || !pc98::powerOn(runner.machineConfig(), runner, error))
        std::exit(3);
    std::vector<char*> args;
    for (std::string& a : options.programArgs) args.push_back(a.data());
    args.push_back(nullptr);
    runner.terminate(programMain(static_cast<int>(args.size()) - 1, args.data()));
    std::abort(); // terminate does not return
}

} // namespace test
