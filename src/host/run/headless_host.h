// The headless runner: no window, no sound, virtual time that only sleeping advances.
#pragma once

#include "host/run/run_host.h"

#include <memory>

namespace host {

std::unique_ptr<RunHost> makeHeadless(const Options& options);

} // namespace host
