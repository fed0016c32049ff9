// The console log: every byte the program writes to the console, in order and unchanged, in a
// file of the host. Without an open log, writes do nothing.
#include "pc98/console_log.h"

#include <cstdio>

namespace pc98::consolelog {
namespace {

std::FILE* file = nullptr;

} // namespace

bool open(const std::string& path) {
    close();
    file = std::fopen(path.c_str(), "wb");
    return file != nullptr;
}

void close() {
    if (!file) return;
    std::fclose(file);
    file = nullptr;
}

void write(const uint8_t* bytes, int count) {
    if (file && count > 0) std::fwrite(bytes, 1, static_cast<size_t>(count), file);
}

void flush() {
    if (file) std::fflush(file);
}

} // namespace pc98::consolelog
