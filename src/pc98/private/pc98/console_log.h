// The console log: every byte the program writes to the console, in order, exactly.
#pragma once

#include <cstdint>
#include <cstdio>

namespace pc98::consolelog {

// Writes the log to the host's stream, which stays the host's: close flushes it, never closes it.
void attach(std::FILE* stream);
void close();
void write(const uint8_t* bytes, int count);
void flush();

} // namespace pc98::consolelog
