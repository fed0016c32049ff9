// The seam between vilo and its window module (vilo-window.so).
// The window host with SDL is a shared object. vilo loads it only when a window is to open.
// So a headless run maps no SDL, and none of its display and sound libraries.
// The module exports one function. It names the vilo it was built with, and opens its window.
// Everything else it uses (the run, the machine) it takes from the executable that loaded it.
// The executable exports its symbols for it.
#pragma once

#include "host/run/run_host.h"

#include <memory>
#include <string>

namespace host {

// What the module's one exported function returns.
struct WindowModule {
    const char* version; // the vilo it was built with, which must be the one that loads it
    // Creates the window host. Nullptr with a message when no window can open.
    RunHost* (*open)(const Options& options, std::string& error);
};

// The module's file name and the name of its exported function.
inline constexpr char windowModuleFile[] = "vilo-window.so";
inline constexpr char windowModuleEntry[] = "vilo_window_module";

} // namespace host

// The module's exported function.
extern "C" const host::WindowModule* vilo_window_module();
