// Tests of the runtime's file streams and raw handles over DOS: text mode's CR LF and 1Ah, the
// untranslated mode, fgets, appending and updating, the DOS calls the runtime makes, the handle
// table, a handle read straight into a VRAM plane of the access page, and reading only regular
// files.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "dos_calls.h"
#include "fake_host.h"
#include "pc98/dos.h"
#include "pc98/dos_crt.h"
#include "pc98/dos_file.h"
#include "pc98/machine.h"
#include "pc98/pc98.h"
#include "pc98/power_on.h"
#include "pc98/video.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

using test::TempDir;

using test::readDisk;
using test::writeDisk;

// Bytes as readable text for failure messages: controls as \r, \n or \xNN.
std::string show(const std::string& bytes) {
    std::string out;
    char hex[8];
    for (unsigned char c : bytes) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c >= 0x20 && c < 0x7F)
            out += static_cast<char>(c);
        else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// Every byte getc hands out until the end of the file.
std::string getAll(pc98::DosStream* stream) {
    std::string out;
    for (int c; (c = pc98::streamGetc(stream)) >= 0;) out += static_cast<char>(c);
    return out;
}

class DosFiles : public testing::Test {
  protected:
    void SetUp() override { test::powerOn(host); }
    void TearDown() override {
        pc98::closeAllStreams();
        pc98::files::reset();
    }
    TempDir dir;
    test::FakeHost host;
};

struct WriteCase {
    const char* mode;
    const char* before; // the file's bytes before opening, or nullptr when it does not exist
    std::string after;
};

TEST_F(DosFiles, WritesAreTranslatedOnlyInTextMode) {
    const WriteCase cases[] = {
        {"w", nullptr, "a\r\nb\r\r\n42|x\r\nz\r\n\x1A"},
        {"wt", "old contents", "a\r\nb\r\r\n42|x\r\nz\r\n\x1A"},
        {"wb", "old contents", "a\nb\r\n42|x\nz\n\x1A"},
        {"a", "old\r\n", "old\r\na\r\nb\r\r\n42|x\r\nz\r\n\x1A"},
        {"ab", "old\n", "old\na\nb\r\n42|x\nz\n\x1A"},
        {"a", nullptr, "a\r\nb\r\r\n42|x\r\nz\r\n\x1A"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.before ? " existing" : " new"));
        fs::remove("OUT.TXT");
        if (c.before) writeDisk("OUT.TXT", c.before);
        pc98::DosStream* s = pc98::streamOpen("OUT.TXT", c.mode);
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(0, pc98::streamPuts("a\nb\r\n", s));
        EXPECT_EQ(5, pc98::streamPrintf(s, "%d|%s\n", 42, "x"));
        EXPECT_EQ(3, pc98::streamWrite("z\n\x1A", 1, 3, s));
        EXPECT_EQ(0, pc98::streamClose(s));
        EXPECT_EQ(show(c.after), show(readDisk("OUT.TXT")));
    }
}

struct ReadCase {
    const char* what;
    const char* mode;
    std::string disk;
    std::string read;
};

TEST_F(DosFiles, ReadsDropEveryCrAndStopAtEofMarkOnlyInTextMode) {
    const std::string x511(511, 'x'); // puts a CR LF across the end of the first 512-byte buffer
    const std::string eof = "\x1A";
    const ReadCase cases[] = {
        {"lines", "r", "ab\r\ncd\r\n", "ab\ncd\n"},
        {"lone CRs", "rt", "a\rb\r\r\nc\r", "ab\nc"},
        {"1Ah ends the file", "r", "ab\r\n" + eof + "after\r\n", "ab\n"},
        {"1Ah at once", "r", eof + "after", ""},
        {"CR LF across buffers", "r", x511 + "\r\nend\r\n", x511 + "\nend\n"},
        {"untranslated", "rb", "a\rb\r\n" + eof + "after", "a\rb\r\n" + eof + "after"},
        {"empty", "r", "", ""},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeDisk("IN.TXT", c.disk);
        pc98::DosStream* s = pc98::streamOpen("IN.TXT", c.mode);
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(show(c.read), show(getAll(s)));
        EXPECT_EQ(-1, pc98::streamGetc(s)) << "the end of the file is met again";
        pc98::streamClose(s);
    }
}

TEST_F(DosFiles, EveryReadStopsAtTheEofMark) {
    writeDisk("IN.TXT", "one\r\n\x1Atwo\r\n");
    pc98::DosStream* s = pc98::streamOpen("IN.TXT", "r");
    ASSERT_NE(nullptr, s);
    char line[16];
    ASSERT_NE(nullptr, pc98::streamGets(line, sizeof line, s));
    EXPECT_STREQ("one\n", line);
    EXPECT_EQ(nullptr, pc98::streamGets(line, sizeof line, s));
    EXPECT_EQ(0, pc98::streamRead(line, 1, sizeof line, s));
    EXPECT_EQ(-1, pc98::streamGetc(s));
}

TEST_F(DosFiles, GetsSplitsALongLineAndKeepsTheLineFeed) {
    writeDisk("IN.TXT", std::string(30, 'a') + "bbbb\r\n\r\nend");
    pc98::DosStream* s = pc98::streamOpen("IN.TXT", "r");
    ASSERT_NE(nullptr, s);
    std::vector<std::string> pieces;
    char line[16];
    while (pc98::streamGets(line, sizeof line, s)) pieces.push_back(show(line));
    const std::vector<std::string> expected = {
        std::string(15, 'a'), std::string(15, 'a'), "bbbb\\n", "\\n", "end",
    };
    EXPECT_EQ(expected, pieces);
}

// The host names the script and line a report concerns: the text stream read last keeps its name
// and the line of the last byte read, a long line read in pieces keeps its number, a stream read
// in untranslated mode does not count, and a closed stream has no position.
TEST_F(DosFiles, TheTextStreamReadLastKnowsItsNameAndLine) {
    writeDisk("LINES.TXT", "one\r\n\r\n" + std::string(20, 'x') + "\r\nlast");
    writeDisk("DATA.BIN", "a\nb\n");
    std::string name;
    unsigned line = 0;
    EXPECT_FALSE(pc98::textStreamPosition(name, line)) << "nothing read yet";
    pc98::DosStream* s = pc98::streamOpen("lines.txt", "r");
    ASSERT_NE(nullptr, s);
    EXPECT_FALSE(pc98::textStreamPosition(name, line)) << "opened, nothing read";
    struct Piece {
        const char* read;
        unsigned line;
    } pieces[] = {{"one\\n", 1},  {"\\n", 2},       {"xxxxxxx", 3},
                  {"xxxxxxx", 3}, {"xxxxxx\\n", 3}, {"last", 4}};
    char buffer[8];
    for (const Piece& p : pieces) {
        ASSERT_NE(nullptr, pc98::streamGets(buffer, sizeof buffer, s)) << p.read;
        EXPECT_EQ(p.read, show(buffer));
        ASSERT_TRUE(pc98::textStreamPosition(name, line)) << p.read;
        EXPECT_EQ("lines.txt", name) << "the name as the program gave it";
        EXPECT_EQ(p.line, line) << "after reading " << p.read;
    }
    EXPECT_EQ(nullptr, pc98::streamGets(buffer, sizeof buffer, s));
    ASSERT_TRUE(pc98::textStreamPosition(name, line));
    EXPECT_EQ(4u, line) << "the end of the file keeps the last line";

    pc98::DosStream* binary = pc98::streamOpen("DATA.BIN", "rb");
    ASSERT_NE(nullptr, binary);
    EXPECT_EQ('a', pc98::streamGetc(binary));
    EXPECT_EQ('\n', pc98::streamGetc(binary));
    ASSERT_TRUE(pc98::textStreamPosition(name, line));
    EXPECT_EQ("lines.txt", name) << "an untranslated stream is no text stream";
    pc98::streamClose(binary);

    EXPECT_EQ(0, pc98::streamClose(s));
    EXPECT_FALSE(pc98::textStreamPosition(name, line)) << "closed";
    pc98::DosStream* again = pc98::streamOpen("LINES.TXT", "rt");
    ASSERT_NE(nullptr, again);
    EXPECT_EQ('o', pc98::streamGetc(again));
    ASSERT_TRUE(pc98::textStreamPosition(name, line));
    EXPECT_EQ("LINES.TXT", name);
    EXPECT_EQ(1u, line) << "a stream opened again counts from its first line";
    pc98::streamClose(again);
}

TEST_F(DosFiles, ReadReturnsWholeItems) {
    writeDisk("IN.BIN", "0123456789");
    pc98::DosStream* s = pc98::streamOpen("IN.BIN", "rb");
    ASSERT_NE(nullptr, s);
    char items[4][3];
    EXPECT_EQ(3, pc98::streamRead(items, 3, 4, s)); // 9 bytes make 3 items, the 10th is consumed
    EXPECT_EQ("012345678", std::string(items[0], 9));
    EXPECT_EQ(0, pc98::streamRead(items, 3, 4, s));
}

TEST_F(DosFiles, WritingAfterReadingContinuesWhereReadingStopped) {
    writeDisk("UPD.BIN", std::string(600, '.') + "tail");
    pc98::DosStream* s = pc98::streamOpen("UPD.BIN", "r+b");
    ASSERT_NE(nullptr, s);
    char head[520];
    ASSERT_EQ(1, pc98::streamRead(head, sizeof head, 1, s)); // the buffer holds 512 bytes ahead
    EXPECT_EQ(0, pc98::streamPuts("XY", s));
    EXPECT_EQ('.', pc98::streamGetc(s));
    EXPECT_EQ(0, pc98::streamClose(s));
    EXPECT_EQ(std::string(520, '.') + "XY" + std::string(78, '.') + "tail", readDisk("UPD.BIN"));
}

TEST_F(DosFiles, AppendingWritesGoToTheEndWhateverWasRead) {
    writeDisk("LOG.TXT", "head\r\n");
    pc98::DosStream* s = pc98::streamOpen("LOG.TXT", "a+");
    ASSERT_NE(nullptr, s);
    EXPECT_EQ('h', pc98::streamGetc(s));
    EXPECT_EQ(0, pc98::streamPuts("more\n", s));
    EXPECT_EQ(0, pc98::streamClose(s));
    EXPECT_EQ(show("head\r\nmore\r\n"), show(readDisk("LOG.TXT")));
}

TEST_F(DosFiles, OpenFailsForMissingFilesAndBadModes) {
    writeDisk("IN.TXT", "x");
    EXPECT_EQ(nullptr, pc98::streamOpen("NOPE.TXT", "r"));
    EXPECT_EQ(nullptr, pc98::streamOpen("NODIR\\NEW.TXT", "w"));
    EXPECT_EQ(nullptr, pc98::streamOpen("IN.TXT", "x"));
    EXPECT_EQ(nullptr, pc98::streamOpen("IN.TXT", "rq"));
    EXPECT_EQ(-1, pc98::handleOpen("NOPE.TXT", 0));
    EXPECT_FALSE(fs::exists("NOPE.TXT"));
}

// One way the program opens a file for reading; true when it opened.
struct ReadingOpen {
    const char* what;
    bool (*opens)(const std::string& name);
};

bool opensThroughDos(const std::string& name, uint8_t access) {
    test::DosResult open = test::dosOpenOrCreate(0x3D, name, access);
    if (open.failed) {
        EXPECT_EQ(5, open.ax) << "access denied";
        return false;
    }
    test::dosClose(open.ax);
    return true;
}

bool opensAsStream(const std::string& name, const char* mode) {
    pc98::DosStream* s = pc98::streamOpen(name.c_str(), mode);
    if (s) pc98::streamClose(s);
    return s != nullptr;
}

TEST_F(DosFiles, OnlyRegularFilesOpenForReading) {
    ::alarm(10); // an open that waited would end the test here instead of hanging
    ASSERT_EQ(0, ::mkfifo("PIPE", 0600));
    // A FIFO with a writer that never writes: reading it would wait for ever.
    ASSERT_EQ(0, ::mkfifo("BUSY", 0600));
    int reader = ::open("BUSY", O_RDONLY | O_NONBLOCK);
    int writer = ::open("BUSY", O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ::close(reader);
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "SOCK");
    ASSERT_EQ(0, ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address));
    fs::create_symlink("/dev/zero", "ZERO.B1");

    const ReadingOpen ways[] = {
        {"INT 21h 3Dh, access 0", [](const std::string& n) { return opensThroughDos(n, 0); }},
        {"INT 21h 3Dh, access 2", [](const std::string& n) { return opensThroughDos(n, 2); }},
        {"stream r", [](const std::string& n) { return opensAsStream(n, "r"); }},
        {"stream rb", [](const std::string& n) { return opensAsStream(n, "rb"); }},
        {"stream r+", [](const std::string& n) { return opensAsStream(n, "r+"); }},
        {"handle, read", [](const std::string& n) { return pc98::handleOpen(n.c_str(), 0) >= 0; }},
    };
    for (const ReadingOpen& way : ways) {
        SCOPED_TRACE(way.what);
        for (const char* name : {"/dev/null", "/dev/zero", "PIPE", "BUSY", "SOCK", "ZERO.B1"}) {
            SCOPED_TRACE(name);
            EXPECT_FALSE(way.opens(name));
        }
        pc98::files::closeAll();
    }

    // Writing refuses them too: DosCreate.EachKindOfFileIsWrittenOrRefusedAsTheTableSays.
    ::close(writer);
    ::close(sock);
    ::alarm(0);
}

TEST_F(DosFiles, StreamsStillOpenAreFlushedWhenTheProcessExits) {
    pc98::DosStream* s = pc98::streamOpen("LOG.TXT", "w");
    ASSERT_NE(nullptr, s);
    pc98::streamPuts("kept\n", s);
    EXPECT_EQ("", readDisk("LOG.TXT")) << "a short write waits in the buffer";
    try {
        pc98::exitProcess(3);
        FAIL() << "exitProcess returned";
    } catch (const test::Terminated& t) {
        EXPECT_EQ(3, t.status);
    }
    EXPECT_EQ(show("kept\r\n"), show(readDisk("LOG.TXT")));
}

// The DOS calls the runtime makes, caught on vector 21h with the registers each one takes, and
// passed on to DOS.
std::vector<std::string> dosCalls;

void recordDosCall(pc98::Regs& r) {
    char text[64];
    uint8_t function = pc98::high(r.ax);
    if (function == 0x3C || function == 0x3D)
        std::snprintf(text, sizeof text, "%02X name %04X:%04X", function, r.ds, r.dx);
    else if (function == 0x3F || function == 0x40)
        std::snprintf(text, sizeof text, "%02X bx=%u cx=%u %04X:%04X", function, r.bx, r.cx, r.ds,
                      r.dx);
    else
        std::snprintf(text, sizeof text, "%02X bx=%u", function, r.bx);
    dosCalls.push_back(text);
    pc98::dos::int21(r);
}

TEST_F(DosFiles, StreamsUseDosWithTheirBuffersInTheRuntimeSegment) {
    writeDisk("FIRST.TXT", std::string(600, 'r'));
    pc98::Regs hook;
    hook.ax = pc98::pair(0x25, 0x21);
    pc98::FarAddress spy = pc98::interruptRoutine(recordDosCall);
    hook.ds = spy.segment;
    hook.dx = spy.offset;
    pc98::callInterrupt(0x21, hook);
    dosCalls.clear();

    pc98::DosStream* in = pc98::streamOpen("FIRST.TXT", "r");
    pc98::DosStream* out = pc98::streamOpen("SECOND.TXT", "w");
    ASSERT_NE(nullptr, in);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(600u, getAll(in).size());
    pc98::streamWrite(std::string(600, 'w').data(), 1, 600, out);
    pc98::streamClose(out);
    pc98::streamClose(in);
    const std::vector<std::string> expected = {
        "3D name 2000:0F00",
        "3C name 2000:0F00",
        "3F bx=5 cx=512 2000:1000",
        "3F bx=5 cx=512 2000:1000",
        "3F bx=5 cx=512 2000:1000",
        "40 bx=6 cx=512 2000:1200",
        "40 bx=6 cx=88 2000:1200",
        "3E bx=6",
        "3E bx=5",
    };
    EXPECT_EQ(expected, dosCalls);
}

TEST_F(DosFiles, HandlesFiveToNineteenThenTooManyOpenFiles) {
    writeDisk("F.B1", "x");
    std::vector<int> handles;
    for (int i = 0; i < 15; ++i) handles.push_back(pc98::handleOpen("F.B1", 0));
    const std::vector<int> expected = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    EXPECT_EQ(expected, handles);

    pc98::Regs r;
    r.ax = pc98::pair(0x3D, 0);
    r.ds = pc98::dataSegment();
    r.dx = 0x0100;
    const char name[] = "F.B1";
    for (int i = 0; i < 5; ++i) pc98::pokeByte(r.ds, static_cast<uint16_t>(r.dx + i), name[i]);
    pc98::callInterrupt(0x21, r);
    EXPECT_TRUE(r.flags & pc98::carryFlag);
    EXPECT_EQ(4, r.ax) << "too many open files";

    EXPECT_EQ(0, pc98::handleClose(7));
    EXPECT_EQ(-1, pc98::handleClose(7));
    EXPECT_EQ(7, pc98::handleOpen("F.B1", 0));
}

struct PlaneReadCase {
    int fileSize;
    int count;
};

TEST_F(DosFiles, HandleReadLandsInThePlaneOfTheAccessPage) {
    const PlaneReadCase cases[] = {{32000, 32000}, {100, 100}};
    for (const PlaneReadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "file of " << c.fileSize << " bytes");
        std::string file(static_cast<size_t>(c.fileSize), '\0');
        for (int i = 0; i < c.fileSize; ++i) file[i] = static_cast<char>(i * 7 + i / 256 + 1);
        writeDisk("PIC.B1", file);
        pc98::video::Page& page1 = pc98::video::page(1);
        std::fill(std::begin(page1.plane[0]), std::end(page1.plane[0]), 0xEE);

        pc98::outPort(0xA6, 1);
        int handle = pc98::handleOpen("PIC.B1", 0);
        ASSERT_EQ(5, handle);
        EXPECT_EQ(c.count, pc98::handleRead(handle, 0xA800, 0x0000, 32000));
        EXPECT_EQ(0, pc98::handleRead(handle, 0xA800, 0x0000, 32000));
        EXPECT_EQ(0, pc98::handleClose(handle));

        std::string expected = file + std::string(32000 - c.fileSize, '\xEE');
        std::string planeB(reinterpret_cast<const char*>(page1.plane[0]), 32000);
        auto diff = std::mismatch(expected.begin(), expected.end(), planeB.begin());
        EXPECT_TRUE(diff.first == expected.end())
            << "plane B of page 1 differs first at offset " << (diff.first - expected.begin());
        for (int p = 1; p < 4; ++p) {
            const uint8_t* plane = page1.plane[p];
            EXPECT_TRUE(std::all_of(plane, plane + 32000, [](uint8_t b) { return b == 0; }))
                << "plane " << p << " of page 1 was written";
        }
        const pc98::video::Page& page0 = pc98::video::page(0);
        for (int p = 0; p < 4; ++p) {
            const uint8_t* plane = page0.plane[p];
            EXPECT_TRUE(std::all_of(plane, plane + 32000, [](uint8_t b) { return b == 0; }))
                << "plane " << p << " of page 0 was written";
        }
    }
}

} // namespace
