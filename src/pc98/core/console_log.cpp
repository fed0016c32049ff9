// The console log: every byte the program writes to the console, in order and unchanged, in a
// stream the host lends. Without an open log, writes do nothing.
#include "pc98/console_log.h"

#include <cstdio>

namespace pc98::consolelog {
namespace {

std::FILE* file = nullptr; // the host's

} // namespace

void attach(std::FILE* stream) {
    close();
    file = stream;
}

void close() {
    if (!file) return;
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
