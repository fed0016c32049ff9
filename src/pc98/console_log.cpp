// The console log: every byte the program writes to the console, in order and unchanged, in a
// file of its own or a stream the host lends. Without an open log, writes do nothing.
#include "pc98/console_log.h"

#include <cstdio>

namespace pc98::consolelog {
namespace {

std::FILE* file = nullptr;
bool owned = false; // opened here rather than lent by the host

} // namespace

bool open(const std::string& path) {
    close();
    file = std::fopen(path.c_str(), "wb");
    owned = true;
    return file != nullptr;
}

void attach(std::FILE* stream) {
    close();
    file = stream;
    owned = false;
}

void close() {
    if (!file) return;
    if (owned)
        std::fclose(file);
    else
        std::fflush(file);
    file = nullptr;
}

void write(const uint8_t* bytes, int count) {
    if (file && count > 0) std::fwrite(bytes, 1, static_cast<size_t>(count), file);
}

void flush() {
    if (file) std::fflush(file);
}

} // namespace pc98::consolelog
