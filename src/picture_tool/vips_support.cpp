// Starting and stopping libvips for the tool, and its error text made one line.
#include "vips_support.h"

#include <mutex>

namespace tool {
namespace {

// libvips reports a loader's complaints as GLib warnings. They are kept for the message of a
// failure, instead of going to standard error on lines of their own.
std::mutex warningsLock;
std::string warnings;

void keepWarning(const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
    std::lock_guard<std::mutex> hold(warningsLock);
    const std::string text = message ? message : "";
    // A file is opened more than once: to sniff it, for its header, for its pixels. So each
    // complaint is said once.
    if (warnings.size() > 400 ||
        ("\n" + warnings + "\n").find("\n" + text + "\n") != std::string::npos)
        return;
    if (!warnings.empty()) warnings += "\n";
    warnings += text;
}

} // namespace

bool startVips(const char* argv0, std::string& error) {
    g_log_set_handler("VIPS",
                      static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                      keepWarning, nullptr);
    if (VIPS_INIT(argv0) != 0) {
        error = "cannot start libvips: " + vipsMessage();
        return false;
    }
    // Loaders libvips does not fuzz (ImageMagick, PDF, SVG, FITS, raw, ...) stay shut.
    vips_block_untrusted_set(TRUE);
    return true;
}

void stopVips() {
    vips_shutdown();
}

std::string vipsMessage() {
    std::string text = vips_error_buffer();
    vips_error_clear();
    {
        std::lock_guard<std::mutex> hold(warningsLock);
        if (text.empty()) text = warnings;
        warnings.clear();
    }
    std::string line;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            if (!line.empty() && line.back() != ' ') line += "; ";
        } else {
            line += c;
        }
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == ';')) line.pop_back();
    return line;
}

} // namespace tool
