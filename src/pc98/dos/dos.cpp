// DOS: INT 21h (console, keyboard, vectors, files, exit), the default break handler and the
// PC-9801 extension INT DCh for the programmable key table.
#include "pc98/dos.h"

#include "pc98/machine.h"
#include "pc98/pc98.h"

#include "pc98/console_log.h"
#include "pc98/dos_file.h"
#include "pc98/dos_name.h"
#include "pc98/host_access.h"
#include "pc98/keyboard.h"
#include "pc98/memory.h"
#include "pc98/mouse.h"
#include "pc98/pace.h"
#include "pc98/text_screen.h"
#include "pc98/timing.h"
#include "pc98/trace.h"

#include <cstring>
#include <unistd.h>
#include <vector>

namespace pc98::dos {
namespace {

constexpr int breakStatus = 130; // what a shell reports for a process ended by the break key

// The input count at the last keyboard status test that found the buffer empty.
PC98_STATE uint64_t emptyStatusGeneration = ~0ull;

void consoleOutput(const uint8_t* bytes, int count) {
    consolelog::write(bytes, count);
    text::write(bytes, count);
}

// The NUL-terminated name at DS:DX. One with no NUL within the longest name the DOS layer takes is
// read one byte longer than that, so that it names no file instead of a shorter name.
std::string nameAt(uint16_t segment, uint16_t offset) {
    std::string name;
    for (size_t i = 0; i <= names::maxNameLength; ++i) {
        uint8_t b = peekByte(segment, static_cast<uint16_t>(offset + i));
        if (!b) break;
        name += static_cast<char>(b);
    }
    return name;
}

// The host file of a handle for the trace: relative to the current directory when it lies
// below it, so that traces read the same wherever the files are.
std::string shownPath(int handle) {
    std::string path = files::hostPath(handle);
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    std::string prefix = std::string(cwd) + "/";
    return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

void fail(Regs& r, uint16_t code) {
    r.ax = code;
    r.flags |= carryFlag;
}

int readKeyWaiting() {
    host().keyAwaited();
    while (keyboard::empty()) timing::idleForInput();
    return keyboard::pop();
}

void readHandle(Regs& r) {
    int handle = r.bx;
    uint16_t count = r.cx;
    int got = 0;
    if (handle == 0) { // standard input: the keyboard, one byte at a time
        if (count > 0) {
            pokeByte(r.ds, r.dx, static_cast<uint8_t>(readKeyWaiting()));
            got = 1;
        }
    } else if (uint8_t* direct = farPointer(r.ds, r.dx, count)) {
        got = files::read(handle, direct, count);
    } else {
        std::vector<uint8_t> buffer(count);
        got = files::read(handle, buffer.data(), count);
        for (int i = 0; i < got; ++i) pokeByte(r.ds, static_cast<uint16_t>(r.dx + i), buffer[i]);
    }
    if (handle > 4) // a file, not a device
        pace::charge(pace::costs.dosReadCall +
                     static_cast<uint64_t>(got > 0 ? got : 0) * pace::costs.dosReadByte);
    trace::line("dos read handle %d %04X:%04X count %u -> %d", handle, r.ds, r.dx, count, got);
    if (got < 0) return fail(r, 6);
    r.ax = static_cast<uint16_t>(got);
}

void writeHandle(Regs& r) {
    int handle = r.bx;
    uint16_t count = r.cx;
    std::vector<uint8_t> bytes(count);
    for (int i = 0; i < count; ++i) bytes[i] = peekByte(r.ds, static_cast<uint16_t>(r.dx + i));
    if (handle <= 2) { // the console device
        trace::line("dos write handle %d \"%s\"", handle,
                    trace::quote(bytes.data(), count).c_str());
        consoleOutput(bytes.data(), count);
        r.ax = count;
        return;
    }
    int written = files::write(handle, bytes.data(), count);
    trace::line("dos write handle %d count %u -> %d", handle, count, written);
    if (written < 0) return fail(r, 6);
    r.ax = static_cast<uint16_t>(written);
}

} // namespace

void reset() {
    emptyStatusGeneration = ~0ull;
}

FarAddress defaultBreakAddress() {
    return {memory::dosSegment, 0x0020};
}

void terminate(int status) {
    trace::line("dos exit %d", status);
    files::closeAll();
    flushLogs();
    host().terminate(status);
    __builtin_unreachable();
}

void defaultBreak(Regs&) {
    static const uint8_t echo[] = {'^', 'C', '\r', '\n'};
    consoleOutput(echo, sizeof echo);
    terminate(breakStatus);
}

void int21(Regs& r) {
    r.flags &= static_cast<uint16_t>(~carryFlag);
    uint8_t function = high(r.ax);
    switch (function) {
    case 0x02: {
        uint8_t c = low(r.dx);
        trace::line("dos putc \"%s\"", trace::quote(&c, 1).c_str());
        consoleOutput(&c, 1);
        break;
    }
    case 0x06: // direct console I/O: DL = FFh reads without waiting
        if (low(r.dx) == 0xFF) {
            if (keyboard::empty()) timing::idleForInput();
            int c = keyboard::pop();
            if (c < 0) {
                r.flags |= 0x0040; // zero flag: nothing waiting
                setLow(r.ax, 0);
            } else {
                r.flags &= static_cast<uint16_t>(~0x0040);
                setLow(r.ax, static_cast<uint8_t>(c));
            }
        } else {
            uint8_t c = low(r.dx);
            consoleOutput(&c, 1);
        }
        break;
    case 0x07:
    case 0x08: {
        int c = readKeyWaiting();
        trace::line("dos getch -> %02X", c);
        setLow(r.ax, static_cast<uint8_t>(c));
        break;
    }
    case 0x09: {
        std::vector<uint8_t> bytes;
        for (uint16_t i = 0; i < 0xFFFF; ++i) {
            uint8_t b = peekByte(r.ds, static_cast<uint16_t>(r.dx + i));
            if (b == '$') break;
            bytes.push_back(b);
        }
        trace::line("dos print \"%s\"",
                    trace::quote(bytes.data(), static_cast<int>(bytes.size())).c_str());
        consoleOutput(bytes.data(), static_cast<int>(bytes.size()));
        break;
    }
    case 0x0B:
        // A test of the keyboard after a reading of the mouse with no button down: the program
        // waits for a press or a key. The host may take or restore a checkpoint here.
        if (mouse::inUse() && mouse::lastReadingUp()) host().pressOrKeyAwaited();
        // An empty buffer with nothing delivered since the last empty answer: the program is
        // waiting, so the machine sleeps. The first test after new input (a mouse press, say)
        // answers at once. So a loop that tests the mouse and then the keyboard sees the press
        // with no sleep in between.
        if (keyboard::empty()) {
            if (timing::inputGeneration() == emptyStatusGeneration) timing::idleForInput();
            emptyStatusGeneration = timing::inputGeneration();
        }
        setLow(r.ax, keyboard::empty() ? 0x00 : 0xFF);
        trace::line("dos kbstatus -> %02X", low(r.ax));
        break;
    case 0x0C: {
        keyboard::flush();
        uint8_t then = low(r.ax);
        trace::line("dos flush then %02X", then);
        if (then == 0x01 || then == 0x07 || then == 0x08) {
            uint8_t c = static_cast<uint8_t>(readKeyWaiting());
            if (then == 0x01) consoleOutput(&c, 1); // function 01h echoes
            setLow(r.ax, c);
        }
        break;
    }
    case 0x25: {
        uint8_t v = low(r.ax);
        trace::line("dos setvect %02X %04X:%04X", v, r.ds, r.dx);
        memory::setVector(v, {r.ds, r.dx});
        break;
    }
    case 0x35: {
        uint8_t v = low(r.ax);
        FarAddress a = memory::getVector(v);
        r.es = a.segment;
        r.bx = a.offset;
        trace::line("dos getvect %02X -> %04X:%04X", v, a.segment, a.offset);
        break;
    }
    case 0x30: r.ax = 0x1E03; break; // version 3.30
    case 0x3C:
    case 0x3D: {
        std::string name = nameAt(r.ds, r.dx);
        int error = 0;
        int handle = function == 0x3C ? files::create(name.c_str(), error)
                                      : files::open(name.c_str(), low(r.ax) & 3, error);
        if (handle < 0) {
            trace::line("dos %s \"%s\" -> error %d", function == 0x3C ? "create" : "open",
                        trace::quote(name.data(), static_cast<int>(name.size())).c_str(), error);
            if (function == 0x3D) host().fileNotOpened(name, error);
            return fail(r, static_cast<uint16_t>(error));
        }
        if (function == 0x3C)
            trace::line("dos create \"%s\" -> handle %d %s",
                        trace::quote(name.data(), static_cast<int>(name.size())).c_str(), handle,
                        shownPath(handle).c_str());
        else
            trace::line("dos open \"%s\" access %d -> handle %d %s",
                        trace::quote(name.data(), static_cast<int>(name.size())).c_str(),
                        low(r.ax) & 3, handle, shownPath(handle).c_str());
        r.ax = static_cast<uint16_t>(handle);
        break;
    }
    case 0x3E: {
        int error = 0;
        if (!files::close(r.bx, error)) {
            trace::line("dos close handle %d -> error %d", r.bx, error);
            return fail(r, static_cast<uint16_t>(error));
        }
        trace::line("dos close handle %d", r.bx);
        break;
    }
    case 0x3F: readHandle(r); break;
    case 0x40: writeHandle(r); break;
    case 0x42: {
        long offset = static_cast<int32_t>(static_cast<uint32_t>(r.cx) << 16 | r.dx);
        long position = files::seek(r.bx, offset, low(r.ax));
        trace::line("dos seek handle %d %ld whence %d -> %ld", r.bx, offset, low(r.ax), position);
        if (position < 0) return fail(r, 6);
        r.dx = static_cast<uint16_t>(position >> 16);
        r.ax = static_cast<uint16_t>(position);
        break;
    }
    case 0x4C: terminate(low(r.ax));
    default:
        trace::line("dos function %02X not provided", function);
        fail(r, 1);
        break;
    }
}

void intDC(Regs& r) {
    uint8_t function = low(r.cx);
    if ((function == 0x0C || function == 0x0D) && r.ax == 0) {
        uint8_t* table = farPointer(r.ds, r.dx, keyboard::keyTableSize);
        trace::line("int DC CL=%02X AX=0000 keytable %s %04X:%04X", function,
                    function == 0x0C ? "read" : "write", r.ds, r.dx);
        if (!table) return;
        if (function == 0x0C)
            keyboard::readKeyTable(table);
        else
            keyboard::writeKeyTable(table);
        return;
    }
    trace::line("int DC CL=%02X AX=%04X not provided", function, r.ax);
}

} // namespace pc98::dos
