// The seam between vilo's entry and its real-time front end: the window natively (through the
// window module's loader), the page in the WebAssembly build. Each build links one of them; a
// build without a window links none.
#pragma once

#include "host/run/run_host.h"

#include <memory>
#include <string>

namespace host {

// Opens the front end: nullptr with a one-line message when it cannot open.
std::unique_ptr<RunHost> openFrontEnd(const Options& options, std::string& error);

} // namespace host
