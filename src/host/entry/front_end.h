// The seam between vilo's entry and its real-time front end:
// - natively, the window, through the window module's loader;
// - in the WebAssembly build, the page.
// Each build links one of them. A build without a window links none.
#pragma once

#include "host/run/run_host.h"

#include <memory>
#include <string>

namespace host {

// Opens the front end. Nullptr with a one-line message when it cannot open.
std::unique_ptr<RunHost> openFrontEnd(const Options& options, std::string& error);

} // namespace host
