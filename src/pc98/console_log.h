// The console log: every byte the program writes to the console, in order, exactly.
#pragma once

#include <cstdint>
#include <string>

namespace pc98::consolelog {

bool open(const std::string& path);
void close();
void write(const uint8_t* bytes, int count);
void flush();

} // namespace pc98::consolelog
