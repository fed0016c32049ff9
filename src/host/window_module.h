// The seam between vilo and its window module (vilo-window.so): the window host with SDL is a
// shared object that vilo loads only when a window is to open, so that a headless run maps no SDL
// and none of its display and sound libraries. The module exports one function, which names the
// vilo it was built with and opens its window; everything else it uses (the run, the machine) it
// takes from the executable that loaded it, which exports its symbols for it.
#pragma once

#include "host/run_host.h"

#include <memory>
#include <string>

namespace host {

// What the module's one exported function returns.
struct WindowModule {
    const char* version; // the vilo it was built with, which must be the one that loads it
    // Creates the window host; nullptr with a message when no window can open.
    RunHost* (*open)(const Options& options, std::string& error);
};

// The module's file name and the name of its exported function.
inline constexpr char windowModuleFile[] = "vilo-window.so";
inline constexpr char windowModuleEntry[] = "vilo_window_module";

// Loads the window module and opens its window: nullptr with a one-line message when the module
// is missing, cannot be loaded, is not vilo's or is of another version, or the window cannot
// open. The module is looked for next to the executable (the build tree), then in the folder the
// installation puts it in, relative to the executable.
std::unique_ptr<RunHost> openWindowModule(const Options& options, std::string& error);

} // namespace host

// The module's exported function.
extern "C" const host::WindowModule* vilo_window_module();
