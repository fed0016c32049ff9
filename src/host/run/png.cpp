// Writing a PNG into an output put in place only when complete. The encoder is whichever the build
// links.
#include "host/run/png.h"

#include "common/output_file.h"

namespace host {

bool writePng(OutputFile& file, const uint32_t* pixels, int width, int height, std::string& error) {
    std::string reason;
    if (!encodePng(file, pixels, width, height, reason)) {
        error = "cannot write " + file.path() + (reason.empty() ? "" : ": " + reason);
        file.discard();
        return false;
    }
    return file.commit(error);
}

bool savePng(const std::string& path, const uint32_t* pixels, int width, int height,
             std::string& error) {
    OutputFile file;
    return file.open(path, error) && writePng(file, pixels, width, height, error);
}

} // namespace host
