// The window, in real time:
// - SDL2, the screen scaled with sharp pixels;
// - keys and mouse mapped to the PC-9801's;
// - the beep, screenshots (F12), fullscreen (Alt+Enter).
#pragma once

#include "host/run/run_host.h"

#include <memory>
#include <string>

namespace host {

// Creates the window host. Nullptr with a message when no display is available.
std::unique_ptr<RunHost> openWindow(const Options& options, std::string& error);

} // namespace host
