// The machine's configuration for a run: the options' with the streams of the run's outputs.
#include "host/run/run_host.h"

namespace host {

pc98::Config RunHost::machineConfig() const {
    pc98::Config config = options_.machine;
    config.traceStream = outputs.traceStream();
    config.consoleLogStream = outputs.consoleLogStream();
    return config;
}

} // namespace host
