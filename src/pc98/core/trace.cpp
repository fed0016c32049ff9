// The trace file: lines of calls into the machine, identical neighbours folded with a count,
// written to a stream the host lends.
#include "pc98/trace.h"

#include "common/sjis.h"

#include <cstdarg>
#include <cstdio>

namespace pc98::trace {
namespace {

FILE* file = nullptr; // the host's
std::string last;
long repeats = 0;

void writeLast() {
    if (!file || repeats == 0) return;
    if (repeats > 1)
        std::fprintf(file, "%s [x%ld]\n", last.c_str(), repeats);
    else
        std::fprintf(file, "%s\n", last.c_str());
    repeats = 0;
}

} // namespace

bool detail::tracing = false;

void attach(std::FILE* stream) {
    close();
    file = stream;
    detail::tracing = file != nullptr;
}

void close() {
    if (!file) return;
    writeLast();
    std::fflush(file);
    file = nullptr;
    detail::tracing = false;
    last.clear();
}

void line(const char* format, ...) {
    if (!file) return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (repeats > 0 && last == buffer) {
        ++repeats;
        return;
    }
    writeLast();
    last = buffer;
    repeats = 1;
}

void flush() {
    if (!file) return;
    writeLast();
    std::fflush(file);
}

std::string quote(const void* data, int count) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    std::string out;
    char hex[8];
    for (int i = 0; i < count; ++i) {
        uint8_t b = bytes[i];
        if (b == 0x1B) {
            out += "\\e";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == 0x07) {
            out += "\\a";
        } else if (b == '\\') {
            out += "\\\\";
        } else if (b >= 0x20 && b < 0x7F) {
            out += static_cast<char>(b);
        } else if (sjis::isLeadByte(b) && i + 1 < count && sjis::isTrailByte(bytes[i + 1]) &&
                   sjis::decodeDouble(b, bytes[i + 1])) {
            out += sjis::toUtf8(bytes + i, 2);
            ++i;
        } else if (sjis::isPrintableSingle(b)) { // half-width katakana
            out += sjis::toUtf8(bytes + i, 1);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

} // namespace pc98::trace
