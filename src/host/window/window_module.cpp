// The window module's one exported function: the version it was built with and its window.
#include "host/window/window_module.h"

#include "host/window/window_host.h"

namespace {

host::RunHost* openWindow(const host::Options& options, std::string& error) {
    return host::openWindow(options, error).release();
}

constexpr host::WindowModule windowModule{VILO_VERSION, openWindow};

} // namespace

extern "C" const host::WindowModule* vilo_window_module() {
    return &windowModule;
}
