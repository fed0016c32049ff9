// The runtime's file side: a fixed table of 16 buffered streams, and the raw handle calls. A
// stream is in text or untranslated mode, with a 512-byte buffer in the runtime segment. Every
// access to a file is an INT 21h call with its name or data in the runtime segment, as a DOS C
// runtime makes them.
#include "pc98/dos_crt.h"
#include "pc98/dos_file.h"

#include "pc98/dos_name.h"
#include "pc98/host_access.h"
#include "pc98/machine.h"
#include "pc98/memory.h"
#include "pc98/pc98.h"
#include "pc98/power_on.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace pc98 {

struct DosStream {
    bool used = false;
    int handle = -1;
    bool text = true; // CR LF on disk, LF to the program; 1Ah ends the file
    bool readable = false;
    bool writable = false;
    bool append = false;      // every write goes to the end of the file
    uint16_t buffer = 0;      // offset of the buffer in the runtime segment
    int filled = 0;           // bytes read into the buffer
    int next = 0;             // the next of them to hand out
    int pending = 0;          // bytes in the buffer waiting to be written
    bool atEnd = false;       // end of file, or a 1Ah in text mode, reached
    bool failed = false;      // a read failed
    bool writeFailed = false; // a write was refused or short: the stream takes no more bytes
    // Text mode, for the host's reports: the line feeds handed out, and the line of the last byte
    // handed out (1 the first). Also the name the stream was opened by.
    unsigned feeds = 0;
    unsigned line = 0;
    char name[names::maxNameLength + 1] = {};
    bool created = false; // opened with "w": its close is told to the host
};

namespace {

constexpr int streamCount = 16;
constexpr int bufferSize = 512;
constexpr uint16_t firstBuffer = 0x1000; // stream i's buffer is at 1000h + 200h * i
constexpr uint16_t nameBuffer = 0x0F00;  // DOS names for open and create, 256 bytes
constexpr uint8_t endOfText = 0x1A;

DosStream streams[streamCount];
const DosStream* textReadLast = nullptr; // the text stream a byte was last read from
bool findBeside = false;                 // names are looked for beside a text file being read
const DosStream* besideStream = nullptr; // that text file's stream

uint8_t* bufferOf(const DosStream& s) {
    return farPointer(memory::runtimeSegment, s.buffer, bufferSize);
}

// INT 21h; false when DOS reports failure (carry set).
bool callDos(Regs& r) {
    callInterrupt(0x21, r);
    return !(r.flags & carryFlag);
}

// Copies a name into the runtime's name buffer and points DS:DX at it. A name longer than DOS takes
// fills the buffer without its NUL, so that DOS refuses it instead of opening a shorter name.
void pointAtName(const char* name, Regs& r) {
    constexpr size_t size = names::maxNameLength + 1;
    uint8_t* to = farPointer(memory::runtimeSegment, nameBuffer, size);
    size_t n = 0;
    while (n < size && name[n]) {
        to[n] = static_cast<uint8_t>(name[n]);
        ++n;
    }
    if (n < size) to[n] = 0;
    r.ds = memory::runtimeSegment;
    r.dx = nameBuffer;
}

// AH=3Dh. The handle, or -1 with DOS's error code.
int dosOpen(const char* name, uint8_t access, int& error) {
    Regs r;
    r.ax = pair(0x3D, access);
    pointAtName(name, r);
    if (callDos(r)) return r.ax;
    error = r.ax;
    return -1;
}

// AH=3Ch with no attributes. The handle, or -1 with DOS's error code.
int dosCreate(const char* name, int& error) {
    Regs r;
    r.ax = pair(0x3C, 0);
    r.cx = 0;
    pointAtName(name, r);
    if (callDos(r)) return r.ax;
    error = r.ax;
    return -1;
}

// AH=3Fh and AH=40h: the count moved, or -1.
int dosTransfer(uint8_t function, int handle, uint16_t segment, uint16_t offset, int count) {
    Regs r;
    r.ax = pair(function, 0);
    r.bx = static_cast<uint16_t>(handle);
    r.cx = static_cast<uint16_t>(count);
    r.ds = segment;
    r.dx = offset;
    return callDos(r) ? r.ax : -1;
}

// AH=42h: the new position, or -1.
long dosSeek(int handle, long offset, uint8_t whence) {
    Regs r;
    r.ax = pair(0x42, whence);
    r.bx = static_cast<uint16_t>(handle);
    auto position = static_cast<uint32_t>(offset);
    r.cx = static_cast<uint16_t>(position >> 16);
    r.dx = static_cast<uint16_t>(position);
    if (!callDos(r)) return -1;
    return static_cast<long>(static_cast<uint32_t>(r.dx) << 16 | r.ax);
}

bool dosClose(int handle) {
    Regs r;
    r.ax = pair(0x3E, 0);
    r.bx = static_cast<uint16_t>(handle);
    return callDos(r);
}

struct OpenMode {
    char kind = 'r'; // 'r', 'w' or 'a'
    bool update = false;
    bool text = true;
};

bool parseMode(const char* mode, OpenMode& m) {
    if (!mode || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) return false;
    m.kind = mode[0];
    for (const char* p = mode + 1; *p; ++p) {
        if (*p == '+')
            m.update = true;
        else if (*p == 'b')
            m.text = false;
        else if (*p == 't')
            m.text = true;
        else
            return false;
    }
    return true;
}

// The handle for a mode: "r" opens, "w" creates or truncates. "a" opens for writing and creates
// a missing file; its writes go to the end as they are flushed.
int openForMode(const char* name, const OpenMode& m) {
    int error = 0;
    if (m.kind == 'w') {
        const int handle = dosCreate(name, error);
        if (handle < 0) {
            const names::HostName host = names::toHostPath(name);
            pc98::host().fileWritten(name, host.fault == names::HostName::none ? host.path : "",
                                     error);
        }
        return handle;
    }
    if (m.kind == 'r') return dosOpen(name, m.update ? 2 : 0, error);
    int handle = dosOpen(name, m.update ? 2 : 1, error);
    if (handle < 0 && error == 2) handle = dosCreate(name, error);
    return handle;
}

bool flushWrites(DosStream& s) {
    if (s.pending == 0) return true;
    if (s.append) dosSeek(s.handle, 0, 2);
    int written = dosTransfer(0x40, s.handle, memory::runtimeSegment, s.buffer, s.pending);
    bool ok = written == s.pending;
    s.pending = 0;
    if (!ok) s.writeFailed = true;
    return ok;
}

// Before writing after reading: the file goes back to the first byte not handed out yet.
void beginWriting(DosStream& s) {
    int unread = s.filled - s.next;
    if (unread > 0) {
        long position = dosSeek(s.handle, 0, 1);
        if (position >= unread) dosSeek(s.handle, position - unread, 0);
    }
    s.filled = s.next = 0;
    s.atEnd = false;
}

bool putByte(DosStream& s, uint8_t b) {
    if (s.pending == bufferSize && !flushWrites(s)) return false;
    bufferOf(s)[s.pending++] = b;
    return true;
}

// Writes bytes through the buffer; returns how many of them were taken. After a failed write none
// are, so that every later write reports the failure too.
int writeBytes(DosStream& s, const uint8_t* bytes, int count) {
    if (!s.writable || s.writeFailed) return 0;
    beginWriting(s);
    for (int i = 0; i < count; ++i) {
        if (s.text && bytes[i] == '\n' && !putByte(s, '\r')) return i;
        if (!putByte(s, bytes[i])) return i;
    }
    return count;
}

bool fill(DosStream& s) {
    int n = dosTransfer(0x3F, s.handle, memory::runtimeSegment, s.buffer, bufferSize);
    s.next = 0;
    s.filled = n > 0 ? n : 0;
    if (n < 0) s.failed = true;
    if (n <= 0) s.atEnd = true;
    return n > 0;
}

// The next byte for the program, or -1 at the end of the file. In text mode CRs are dropped and
// a 1Ah ends the file where it stands, so it is met again by every later read.
int getByte(DosStream& s) {
    if (!s.readable) return -1;
    if (s.pending > 0) flushWrites(s);
    for (;;) {
        if (s.atEnd) return -1;
        if (s.next == s.filled && !fill(s)) return -1;
        uint8_t b = bufferOf(s)[s.next];
        if (s.text && b == endOfText) {
            s.atEnd = true;
            return -1;
        }
        ++s.next;
        if (s.text && b == '\r') continue;
        if (s.text) {
            s.line = s.feeds + 1;
            if (b == '\n') ++s.feeds;
            textReadLast = &s;
        }
        return b;
    }
}

bool isOpenStream(const DosStream* stream) {
    return stream >= streams && stream < streams + streamCount && stream->used;
}

} // namespace

// Forgets every stream without DOS calls, for a machine switched on afresh.
void resetStreams(bool findBesideTextFiles) {
    for (DosStream& s : streams) s = DosStream{};
    textReadLast = nullptr;
    findBeside = findBesideTextFiles;
    besideStream = nullptr;
    names::setBesideFolder({});
}

void closeAllStreams() {
    for (DosStream& s : streams)
        if (s.used) streamClose(&s);
}

DosStream* streamOpen(const char* dosName, const char* mode) {
    OpenMode m;
    if (!dosName || !parseMode(mode, m)) return nullptr;
    int index = 0;
    while (index < streamCount && streams[index].used) ++index;
    if (index == streamCount) return nullptr;
    int handle = openForMode(dosName, m);
    if (handle < 0) return nullptr;

    DosStream& s = streams[index];
    s = DosStream{};
    s.used = true;
    s.handle = handle;
    s.text = m.text;
    s.readable = m.kind == 'r' || m.update;
    s.writable = m.kind != 'r' || m.update;
    s.append = m.kind == 'a';
    s.created = m.kind == 'w';
    s.buffer = static_cast<uint16_t>(firstBuffer + bufferSize * index);
    std::strncpy(s.name, dosName, sizeof s.name - 1);
    if (findBeside && !besideStream && s.text && m.kind == 'r' && !m.update) {
        const std::string path = files::hostPath(handle);
        const size_t slash = path.find_last_of('/');
        if (slash != std::string::npos) {
            besideStream = &s;
            names::setBesideFolder(slash == 0 ? "/" : path.substr(0, slash));
        }
    }
    return &s;
}

// EOF (-1) when the last bytes could not be written, an earlier write failed, or DOS's close
// fails (a created file it drops because a write on it failed).
int streamClose(DosStream* stream) {
    if (!isOpenStream(stream)) return -1;
    bool ok = flushWrites(*stream) && !stream->writeFailed;
    const std::string path = stream->created ? files::hostPath(stream->handle) : "";
    ok = dosClose(stream->handle) && ok;
    if (stream->created)
        pc98::host().fileWritten(stream->name, path, ok ? 0 : 29); // 29: write fault
    if (textReadLast == stream) textReadLast = nullptr;
    if (besideStream == stream) {
        besideStream = nullptr;
        names::setBesideFolder({});
    }
    *stream = DosStream{};
    return ok ? 0 : -1;
}

char* streamGets(char* buffer, int size, DosStream* stream) {
    if (!isOpenStream(stream) || !buffer || size <= 0) return nullptr;
    int n = 0;
    while (n < size - 1) {
        int c = getByte(*stream);
        if (c < 0) break;
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (n == 0 && size > 1) return nullptr;
    buffer[n] = '\0';
    return buffer;
}

bool textStreamPosition(std::string& dosName, unsigned& line) {
    if (!textReadLast) return false;
    dosName = textReadLast->name;
    line = textReadLast->line;
    return true;
}

int streamGetc(DosStream* stream) {
    return isOpenStream(stream) ? getByte(*stream) : -1;
}

int streamPrintf(DosStream* stream, const char* format, ...) {
    if (!isOpenStream(stream)) return -1;
    char text[4096];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) return -1;
    if (length >= static_cast<int>(sizeof text)) length = sizeof text - 1;
    int written = writeBytes(*stream, reinterpret_cast<const uint8_t*>(text), length);
    return written == length ? length : -1;
}

int streamPuts(const char* text, DosStream* stream) {
    if (!isOpenStream(stream) || !text) return -1;
    auto length = static_cast<int>(std::strlen(text));
    int written = writeBytes(*stream, reinterpret_cast<const uint8_t*>(text), length);
    return written == length ? 0 : -1;
}

int streamRead(void* buffer, int size, int count, DosStream* stream) {
    if (!isOpenStream(stream) || !buffer || size <= 0 || count <= 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    long total = static_cast<long>(size) * count;
    long got = 0;
    while (got < total) {
        int c = getByte(*stream);
        if (c < 0) break;
        out[got++] = static_cast<uint8_t>(c);
    }
    return static_cast<int>(got / size);
}

int streamWrite(const void* buffer, int size, int count, DosStream* stream) {
    if (!isOpenStream(stream) || !buffer || size <= 0 || count <= 0) return 0;
    long total = static_cast<long>(size) * count;
    if (total > 0x7FFFFFFF) return 0;
    int written = writeBytes(*stream, static_cast<const uint8_t*>(buffer), static_cast<int>(total));
    return written / size;
}

int handleOpen(const char* dosName, int accessMode) {
    int error = 0;
    return dosOpen(dosName, static_cast<uint8_t>(accessMode), error);
}

int handleRead(int handle, uint16_t segment, uint16_t offset, uint16_t count) {
    return dosTransfer(0x3F, handle, segment, offset, count);
}

int handleClose(int handle) {
    return dosClose(handle) ? 0 : -1;
}

} // namespace pc98
