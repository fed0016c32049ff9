// Finds the window module, loads it and opens its window. The module is looked for:
// 1. next to the executable, where the build puts both;
// 2. then where the installation puts it, relative to the executable's folder.
// So an installed tree or unpacked package finds its own module wherever it lies.
#include "host/entry/front_end.h"
#include "host/window/window_module.h"

#include <cstring>
#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

// The folder of the running executable, symbolic links resolved. Empty when unknown.
std::string executableDir() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof path)) return {};
    const std::string file(path, static_cast<size_t>(n));
    return file.substr(0, file.rfind('/'));
}

bool exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

std::string loadError() {
    const char* message = ::dlerror();
    return message ? message : "unknown error";
}

} // namespace

// The front end natively: loads the window module and opens its window.
// Nullptr with a one-line message in these cases:
// - the module is missing, cannot be loaded, is not vilo's or is of another version;
// - the window cannot open.
// The module is looked for next to the executable (the build tree). Then it is looked for in the
// folder the installation puts it in, relative to the executable.
std::unique_ptr<RunHost> openFrontEnd(const Options& options, std::string& error) {
    const std::string dir = executableDir();
    if (dir.empty()) {
        error = "cannot find the window module: the folder of this vilo is unknown; run with "
                "--headless";
        return nullptr;
    }
    const std::string beside = dir + "/" + windowModuleFile;
    const std::string installed = dir + "/" VILO_WINDOW_MODULE_DIR "/" + windowModuleFile;
    const std::string& path = exists(beside) ? beside : installed;
    if (!exists(path)) {
        error = "no window module: neither " + beside + " nor " + installed +
                " exists; run with --headless";
        return nullptr;
    }
    // Every symbol is resolved now. So a module that does not fit this vilo fails here, with a
    // message, rather than at its first call. It stays loaded until the process ends.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        error = "cannot load the window module: " + loadError();
        return nullptr;
    }
    using Entry = const WindowModule* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, windowModuleEntry));
    const WindowModule* module = entry ? entry() : nullptr;
    if (!module || !module->version || !module->open) {
        error = path + " is not a window module of vilo";
        return nullptr;
    }
    if (std::strcmp(module->version, VILO_VERSION) != 0) {
        error = path + " is the window module of vilo " + module->version + ", not of vilo " +
                VILO_VERSION;
        return nullptr;
    }
    return std::unique_ptr<RunHost>(module->open(options, error));
}

} // namespace host
