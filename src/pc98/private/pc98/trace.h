// The trace of calls into the machine: one line per interrupt service, BIOS call, port write or
// retrace seen by a waiting caller. Consecutive identical lines are folded into one with a count.
#pragma once

#include <cstdio>
#include <string>

namespace pc98::trace {

// Writes the trace to the host's stream, which stays the host's: close flushes it, never closes it.
void attach(std::FILE* stream);
void close();
namespace detail {
extern bool tracing;
}
inline bool enabled() {
    return detail::tracing;
}
void line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void flush();
// Bytes as readable text: printable ASCII as is, Shift-JIS as UTF-8, ESC as \e, others \xNN.
std::string quote(const void* bytes, int count);

} // namespace pc98::trace
