// The runtime's console side: formatted output to standard output in text mode, console input
// without echo, the keyboard status, the near heap and exit.
#include "pc98/dos_crt.h"
#include "pc98/memory.h"
#include "pc98/pc98.h"
#include "pc98/power_on.h"

#include <cstdarg>
#include <cstdio>

namespace pc98 {

namespace {

constexpr uint16_t outputBuffer = 0x0000; // in the runtime segment
constexpr int outputBufferSize = 4096;

void writeStdout(const uint8_t* bytes, int count) {
    Regs r;
    r.ax = pair(0x40, 0);
    r.bx = 1;
    r.cx = static_cast<uint16_t>(count);
    r.ds = memory::runtimeSegment;
    r.dx = outputBuffer;
    uint8_t* buffer = farPointer(r.ds, r.dx, outputBufferSize);
    for (int i = 0; i < count; ++i) buffer[i] = bytes[i];
    callInterrupt(0x21, r);
}

// The near heap hands out blocks upwards from its start; nothing is given back.
PC98_STATE uint32_t heapTop = memory::heapStart;
PC98_STATE uint32_t heapEnd = 0x10000;

} // namespace

void conWrite(const char* text, int length) {
    uint8_t chunk[outputBufferSize];
    int n = 0;
    for (int i = 0; i < length; ++i) {
        if (n + 2 > outputBufferSize) {
            writeStdout(chunk, n);
            n = 0;
        }
        if (text[i] == '\n') chunk[n++] = '\r';
        chunk[n++] = static_cast<uint8_t>(text[i]);
    }
    if (n > 0) writeStdout(chunk, n);
}

int conPrintf(const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) return length;
    if (length >= static_cast<int>(sizeof text)) length = sizeof text - 1;
    conWrite(text, length);
    int lineFeeds = 0;
    for (int i = 0; i < length; ++i) lineFeeds += text[i] == '\n';
    return length + lineFeeds;
}

int conGetch() {
    Regs r;
    r.ax = pair(0x07, 0);
    callInterrupt(0x21, r);
    return low(r.ax);
}

int conKbhit() {
    Regs r;
    r.ax = pair(0x0B, 0);
    callInterrupt(0x21, r);
    return low(r.ax) != 0;
}

uint16_t nearAlloc(uint16_t size) {
    if (size == 0) return 0;
    const uint32_t rounded = (size + 15u) & ~15u;
    if (heapTop + rounded > heapEnd) return 0;
    const uint32_t block = heapTop;
    heapTop += rounded;
    return static_cast<uint16_t>(block);
}

void resetNearHeap(unsigned size) {
    heapTop = memory::heapStart;
    uint32_t limit = memory::heapStart + size;
    heapEnd = limit < 0x10000 ? limit : 0x10000;
}

void exitProcess(int status) {
    closeAllStreams();
    Regs r;
    r.ax = pair(0x4C, static_cast<uint8_t>(status));
    callInterrupt(0x21, r);
    for (;;) {
    } // DOS does not return from function 4Ch
}

} // namespace pc98
