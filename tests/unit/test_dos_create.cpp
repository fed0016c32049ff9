// Tests of creating files over DOS: the file replaced only when its handle closes, a failed write
// that leaves the earlier file, symbolic links, one table of the kinds of file that scenes and
// host outputs are written to or refused, permissions,
// files still open at exit, drives with little free space and the space given back, read-only
// files, files written in place in a folder that takes no new file, and the runtime's streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/output_file.h"
#include "dos_calls.h"
#include "fake_host.h"
#include "pc98/dos_crt.h"
#include "pc98/dos_file.h"
#include "pc98/machine.h"
#include "pc98/power_on.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

using test::dosClose;
using test::dosOpenOrCreate;
using test::dosReadAll;
using test::DosResult;
using test::dosWrite;
using test::readDisk;
using test::writeDisk;

// Error codes the calls return in ax: 29 when a close could not save all the data, 5 when a create
// or open is refused.
constexpr uint16_t writeFault = 29;
constexpr uint16_t accessDenied = 5;

// The names in a directory, hidden ones included, sorted.
std::vector<std::string> entries(const std::string& directory = ".") {
    // directory_iterator gives names in no set order, so the sort is what lets two listings be
    // compared. A missing directory makes it throw, which fails the test.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(directory)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Joins the names into one string, such as "[A.BIN B.BIN]" or "[]" for none, so that a failed
// comparison prints both listings whole.
std::string shown(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return "[" + out + "]";
}

// Permission bits as ls shows them in octal, for failure messages.
std::string octal(mode_t mode) {
    // The mask drops the file type bits, so st_mode 0100640 gives "0640". Four digits and the
    // terminating zero fit the eight bytes.
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Earlier contents with bytes that text handling would change.
const std::string earlier = std::string("earlier\r\n\0\x1A", 11) + std::string(600, 'e');

using test::TempDir;

// Each test gets a machine freshly powered on and a temporary directory of its own. The tests
// reach that directory by relative names, and dir.path() gives its absolute path, so a listing of
// "." shows whatever a create left behind.
class DosCreate : public testing::Test {
  protected:
    void SetUp() override { test::powerOn(host); }
    void TearDown() override {
        // Streams go first: closing one still writes its buffer out through its handle, which the
        // reset must not have taken away yet.
        pc98::closeAllStreams();
        pc98::files::reset();
    }
    // Starts the machine again with another configuration. Tests that loop over cases call it in
    // each round, so that every case begins with the free space it names.
    void powerOn(const pc98::Config& config) { test::powerOn(host, config); }
    TempDir dir;
    test::FakeHost host;
};

TEST_F(DosCreate, TheFileIsReplacedWhenItsHandleClosesAndNothingElseIsLeft) {
    // The order of the two rounds does not matter: the name is removed first, and fs::remove
    // accepts a file that is not there.
    for (bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "over an existing file" : "a new file");
        fs::remove("OUT.TXT");
        if (existing) writeDisk("OUT.TXT", earlier);
        DosResult create = dosOpenOrCreate(0x3C, "OUT.TXT");
        ASSERT_FALSE(create.failed) << "error " << create.ax;
        EXPECT_EQ(7u, dosWrite(create.ax, "new one").ax);

        // While the handle is open, the new data has a directory entry of its own: two entries
        // beside an earlier file, one when the name does not exist yet.
        EXPECT_EQ(existing ? 2u : 1u, entries().size())
            << "the new data waits beside the file: " << shown(entries());
        if (existing) {
            // A second handle on the same name, opened while the first is still being written,
            // must read all 611 earlier bytes, the zero byte and 1Ah among them.
            DosResult reader = dosOpenOrCreate(0x3D, "OUT.TXT");
            ASSERT_FALSE(reader.failed);
            EXPECT_EQ(earlier, dosReadAll(reader.ax)) << "the name reads as before until the close";
            dosClose(reader.ax);
        } else {
            EXPECT_FALSE(fs::exists("OUT.TXT"));
        }

        DosResult close = dosClose(create.ax);
        EXPECT_FALSE(close.failed) << "error " << close.ax;
        EXPECT_EQ("new one", readDisk("OUT.TXT"));
        // The whole directory is compared, so a temporary file left behind under some other name
        // would show here.
        EXPECT_EQ(shown({"OUT.TXT"}), shown(entries()));
    }
}

// One way for a create to fail at its close: either the drive is too small for the data, or the
// name cannot be taken over when the new data is complete.
struct FailureCase {
    const char* what;
    bool existing;
    int64_t free;     // on drive A:
    bool blockRename; // a directory with a file in it takes the name before the close
};

TEST_F(DosCreate, AFailedWriteOrRenameLeavesTheEarlierFileAndNoTemporaryFile) {
    const FailureCase cases[] = {
        {"a write cut short by a full drive", true, 10, false},
        {"a write on a drive with nothing free", true, 0, false},
        {"a new file on a full drive", false, 10, false},
        {"a rename that fails", false, 1000, true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all also clears the directory with a file in it that the rename case puts under
        // this name, which a plain remove would refuse.
        fs::remove_all("OUT.TXT");
        if (c.existing) writeDisk("OUT.TXT", earlier);
        pc98::Config config;
        // The free space is set after the earlier file was written, so it is what remains beside
        // that file and does not include its bytes.
        config.driveFree = {{'A', c.free}};
        powerOn(config);

        DosResult create = dosOpenOrCreate(0x3C, "OUT.TXT");
        ASSERT_FALSE(create.failed) << "error " << create.ax;
        // More than the free space and the earlier file's bytes, which the create gave back.
        const std::string data(700, 'd');
        DosResult write = dosWrite(create.ax, data);
        EXPECT_FALSE(write.failed) << "a full disk writes short without an error";
        // With an earlier file of 611 bytes and 10 free, 621 of the 700 bytes fit; with nothing
        // free, 611. The new file gets 10, and in the rename case 1000 bytes of room take all 700,
        // so only the rename can fail there.
        const int64_t room = c.free + (c.existing ? static_cast<int64_t>(earlier.size()) : 0);
        EXPECT_EQ(std::min<int64_t>(room, 700), write.ax);
        if (c.blockRename) {
            // This case has no earlier file, so the name is still unused and the directory can
            // take it. A file cannot be renamed over a directory, and the file inside keeps the
            // name from being cleared by a simple remove.
            fs::create_directory("OUT.TXT");
            writeDisk("OUT.TXT/IN", "x");
        }

        DosResult close = dosClose(create.ax);
        EXPECT_TRUE(close.failed);
        EXPECT_EQ(writeFault, close.ax);
        if (c.existing) {
            EXPECT_EQ(earlier, readDisk("OUT.TXT")) << "the earlier file byte for byte";
        } else if (!c.blockRename) {
            EXPECT_FALSE(fs::exists("OUT.TXT"));
        }
        // OUT.TXT remains either as the earlier file or as the directory that blocks the rename.
        // The new file on a full drive leaves nothing.
        const std::vector<std::string> left = c.existing || c.blockRename
                                                  ? std::vector<std::string>{"OUT.TXT"}
                                                  : std::vector<std::string>{};
        EXPECT_EQ(shown(left), shown(entries())) << "no temporary file";
        // A second close must find the handle gone. If a failed close kept it, each failure would
        // use up a place in the handle table.
        EXPECT_TRUE(dosClose(create.ax).failed) << "the handle is closed all the same";
    }
}

struct LinkCase {
    const char* what;
    const char* link;    // created with this name in the test's directory
    const char* content; // of the link: what it names
    const char* file;    // the file that finally takes the new data
};

TEST_F(DosCreate, ALinkStaysALinkAndTheFileItNamesIsReplacedInItsOwnDirectory) {
    const LinkCase cases[] = {
        {"a relative link", "REL.TXT", "real/FILE.TXT", "real/FILE.TXT"},
        {"an absolute link", "ABS.TXT", "@/real/FILE.TXT", "real/FILE.TXT"},
        {"a link to a link", "TWICE.TXT", "REL.TXT", "real/FILE.TXT"},
        {"a link relative to its own directory", "real/UP.TXT", "../top/FILE.TXT", "top/FILE.TXT"},
        {"a dangling link", "NEW.TXT", "real/MISSING.TXT", "real/MISSING.TXT"},
    };
    fs::create_directories("real");
    fs::create_directories("top");
    // The order of the cases matters: the links stay in the directory, and TWICE.TXT names the
    // REL.TXT that the first case made.
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string content = c.content;
        // A leading @ stands for the test's directory, whose path is known only at run time:
        // "@/real/FILE.TXT" becomes that path followed by "/real/FILE.TXT".
        if (content[0] == '@') content = dir.path() + content.substr(1);
        // A relative link counts from the directory that holds it. "../top/FILE.TXT" in
        // real/UP.TXT therefore names top/FILE.TXT; taken from the current directory, it would
        // lead out of the test's folder.
        fs::create_symlink(content, c.link);
        writeDisk("real/FILE.TXT", earlier);
        writeDisk("top/FILE.TXT", earlier);
        fs::remove("real/MISSING.TXT");
        const std::string fileDir = fs::path(c.file).parent_path();
        // Both listings are taken once the link exists, so the link itself is not counted as
        // something the create added.
        const std::vector<std::string> before = entries(fileDir);
        const std::vector<std::string> topBefore = entries();

        DosResult create = dosOpenOrCreate(0x3C, c.link);
        ASSERT_FALSE(create.failed) << "error " << create.ax;
        dosWrite(create.ax, "through the link");
        std::vector<std::string> during = entries(fileDir);
        // The temporary file has to be in the directory of the file that is replaced, since a
        // rename works only within one file system and a link may lead to another.
        EXPECT_EQ(before.size() + 1, during.size())
            << "the new data waits beside the file the link names: " << shown(during);
        EXPECT_EQ(shown(topBefore), shown(entries()));
        EXPECT_FALSE(dosClose(create.ax).failed);

        EXPECT_TRUE(fs::is_symlink(c.link));
        // The link must keep its text exactly: a relative one is not rewritten as an absolute
        // path.
        EXPECT_EQ(content, fs::read_symlink(c.link).string());
        EXPECT_EQ("through the link", readDisk(c.file));
        // The listing should be the same as before, except for the dangling link, whose target is
        // new. There MISSING.TXT joins FILE.TXT and UP.TXT, and the sort puts it between them, as
        // entries() does.
        std::vector<std::string> after = before;
        if (std::find(after.begin(), after.end(), fs::path(c.file).filename()) == after.end()) {
            after.push_back(fs::path(c.file).filename());
            std::sort(after.begin(), after.end());
        }
        EXPECT_EQ(shown(after), shown(entries(fileDir)));
    }
}

// One kind of file that a name may stand for, and what each writer does with it.
struct FileKind {
    const char* what;
    const char* name;    // made in the test's folder, or an absolute path that exists
    bool placed;         // the check before the run lets an output go there
    const char* refusal; // the host outputs' reason, after "cannot write NAME: "; null: written
    bool dosWrites;      // a scene (DOS create, or open for writing) goes there
};

// Makes the file of each kind, and a link to it beside. False with why it could not be made.
bool makeKind(const FileKind& kind, std::string& why) {
    const std::string name = kind.name;
    int made = 0;
    if (name == "REGULAR") {
        writeDisk(name, earlier);
    } else if (name == "FOLDER") {
        made = ::mkdir(name.c_str(), 0755);
    } else if (name == "PIPE" || name == "LONELY") {
        made = ::mkfifo(name.c_str(), 0600);
    } else if (name == "BLOCK") {
        // A block device number that no driver has (240 is for local use). Were it written, the
        // open would fail there instead of reaching a disk.
        made = ::mknod(name.c_str(), S_IFBLK | 0600, makedev(240, 0));
    } else if (name == "SOCKET") {
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", kind.name);
        made = ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::close(sock); // the socket file stays
    }
    if (made != 0) {
        why = std::string("cannot make ") + kind.what + ": " + std::strerror(errno);
        return false;
    }
    fs::create_symlink(name, name + ".LNK");
    return true;
}

TEST_F(DosCreate, EachKindOfFileIsWrittenOrRefusedAsTheTableSays) {
    ::alarm(10); // a FIFO's open that waited would end the test here instead of hanging
    const FileKind kinds[] = {
        {"a regular file", "REGULAR", true, nullptr, true},
        {"a folder", "FOLDER", false, "Is a directory", false},
        {"a FIFO with a reader", "PIPE", true, nullptr, false},
        // Only the open finds whether a FIFO's reader is there; it does not wait for one.
        {"a FIFO without a reader", "LONELY", true, "No such device or address", false},
        {"a character device", "/dev/null", true, nullptr, false},
        {"a block device", "BLOCK", false, "Is a block device", false},
        {"a Unix socket", "SOCKET", false, "Is a socket", false},
    };
    fs::create_directory("links");
    for (const FileKind& kind : kinds) {
        std::string why;
        if (kind.name[0] == '/') {
            fs::create_symlink(kind.name, std::string("links/NULL.LNK"));
        } else if (!makeKind(kind, why)) {
            // Making a block device needs root and a file system that allows device nodes.
            std::printf("skipped %s: %s\n", kind.what, why.c_str());
            continue;
        }
        const int reader =
            std::string(kind.name) == "PIPE" ? ::open("PIPE", O_RDONLY | O_NONBLOCK) : -1;
        const std::string link =
            kind.name[0] == '/' ? "links/NULL.LNK" : std::string(kind.name) + ".LNK";
        for (const std::string& name : {std::string(kind.name), link}) {
            SCOPED_TRACE(std::string(kind.what) + " named " + name);
            const std::string refused =
                kind.refusal ? "cannot write " + name + ": " + kind.refusal : "";
            std::string error;
            EXPECT_EQ(kind.placed, host::checkOutputPlace(name, error)) << error;
            EXPECT_EQ(kind.placed ? "" : refused, error);
            error.clear();
            const bool written = host::writeFileAtomically(name, "output", 6, error);
            EXPECT_EQ(!kind.refusal, written) << error;
            EXPECT_EQ(refused, error);

            for (int function : {0x3C, 0x3D}) {
                SCOPED_TRACE(testing::Message() << "function " << std::hex << function);
                DosResult opened = dosOpenOrCreate(static_cast<uint8_t>(function), name, 1);
                EXPECT_EQ(!kind.dosWrites, opened.failed);
                if (opened.failed) {
                    EXPECT_EQ(accessDenied, opened.ax);
                } else {
                    dosWrite(opened.ax, "scene");
                    EXPECT_FALSE(dosClose(opened.ax).failed);
                }
            }
        }
        if (reader >= 0) ::close(reader);
    }
    EXPECT_EQ("scene", readDisk("REGULAR"));
    EXPECT_TRUE(!fs::exists("BLOCK") || fs::is_block_file("BLOCK"));
    EXPECT_TRUE(fs::is_socket("SOCKET"));
    EXPECT_TRUE(fs::is_fifo("PIPE"));
    EXPECT_TRUE(fs::is_directory("FOLDER"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    for (const std::string& name : entries())
        EXPECT_NE('.', name[0]) << "a hidden file left: " << name;
    ::alarm(0);
}

// One way of saving a file, from its start to its end.
struct Saver {
    const char* what;
    void (*begin)(const char* name); // writes, and leaves the file unfinished
    void (*finish)(const char* name);
};

TEST_F(DosCreate, ASaveKilledBeforeItsRenameLeavesItsHiddenFileForTheNextSaveToRemove) {
    static host::OutputFile output; // the host output being written, in the child
    const Saver savers[] = {
        {"a scene", [](const char* name) { dosWrite(dosOpenOrCreate(0x3C, name).ax, "half"); },
         [](const char* name) {
             DosResult create = dosOpenOrCreate(0x3C, name);
             ASSERT_FALSE(create.failed) << "error " << create.ax;
             dosWrite(create.ax, "whole");
             EXPECT_FALSE(dosClose(create.ax).failed);
         }},
        {"a host output",
         [](const char* name) {
             std::string error;
             if (output.open(name, error)) output.write("half", 4);
             std::fflush(output.stream());
         },
         [](const char* name) {
             std::string error;
             EXPECT_TRUE(host::writeFileAtomically(name, "whole", 5, error)) << error;
         }},
    };
    for (const Saver& saver : savers) {
        SCOPED_TRACE(saver.what);
        for (const std::string& name : entries()) fs::remove(name);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            saver.begin("OUT.TXT");
            ::kill(::getpid(), SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::vector<std::string> left = entries();
        ASSERT_EQ(1u, left.size()) << shown(left);
        EXPECT_EQ(0u, left[0].rfind(".OUT.TXT.", 0))
            << "the killed save's hidden file: " << left[0];
        EXPECT_EQ("half", readDisk(left[0]));

        // A save in progress holds its hidden file. Files of other names, and hidden files this
        // system does not make, are no leftovers of this name.
        const char* others[] = {".OUT.TXT.0123456789ab", ".OUT.TXT.kept", ".OUT.TXT.0123456789",
                                ".OTHER.TXT.0123456789ab", "OUT.TXT.0123456789ab"};
        for (const char* other : others) writeDisk(other, "other");
        const int busy = ::open(".OUT.TXT.0123456789ab", O_RDONLY);
        ASSERT_EQ(0, ::flock(busy, LOCK_EX));
        saver.finish("OUT.TXT");
        ::close(busy);
        EXPECT_EQ("whole", readDisk("OUT.TXT"));
        std::vector<std::string> after(std::begin(others), std::end(others));
        after.push_back("OUT.TXT");
        std::sort(after.begin(), after.end());
        EXPECT_EQ(shown(after), shown(entries()));
    }
}

TEST_F(DosCreate, TheReplacementKeepsTheEarlierFilesPermissions) {
    // All five let the owner write, since a file without write permission would be refused. 0666
    // matters under a usual umask of 022: a replacement that merely took the default would end as
    // 0644. 0751 shows that execute bits are kept too.
    const mode_t modes[] = {0600, 0640, 0604, 0751, 0666};
    for (mode_t mode : modes) {
        SCOPED_TRACE("mode " + octal(mode));
        writeDisk("OUT.TXT", earlier);
        ASSERT_EQ(0, ::chmod("OUT.TXT", mode));
        DosResult create = dosOpenOrCreate(0x3C, "OUT.TXT");
        ASSERT_FALSE(create.failed) << "error " << create.ax;
        dosWrite(create.ax, "new");
        EXPECT_FALSE(dosClose(create.ax).failed);
        struct stat st;
        ASSERT_EQ(0, ::stat("OUT.TXT", &st));
        EXPECT_EQ(octal(mode), octal(st.st_mode));
    }

    // 0666 without the bits of 027 is 0640. The old umask returns before the checks, so a failed
    // assertion cannot leave it changed for later tests, and before the close, so the mode must
    // come from the time of the create.
    mode_t previous = ::umask(027);
    DosResult create = dosOpenOrCreate(0x3C, "NEW.TXT");
    ::umask(previous);
    ASSERT_FALSE(create.failed);
    EXPECT_FALSE(dosClose(create.ax).failed);
    struct stat st;
    ASSERT_EQ(0, ::stat("NEW.TXT", &st));
    EXPECT_EQ("0640", octal(st.st_mode)) << "a new file is 0666 under the umask";
}

// One call on a read-only file: 3Ch creates, 3Dh opens with access 0 to read, 1 to write or 2 for
// both. Only reading is allowed.
struct ReadOnlyCase {
    uint8_t function;
    uint8_t access;
    bool refused;
};

TEST_F(DosCreate, AFileWithoutWritePermissionIsReadOnlyForRootToo) {
    // The permission bits are the read-only attribute, whoever runs: root may write any file.
    const ReadOnlyCase cases[] = {
        {0x3C, 0, true}, {0x3D, 1, true}, {0x3D, 2, true}, {0x3D, 0, false}};
    // None of these modes has a write bit; they differ in who may read or execute, which must not
    // change the answer.
    for (mode_t mode : {0444, 0400, 0555}) {
        for (const ReadOnlyCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << octal(mode) << ", function " << std::hex
                                            << int(c.function) << " access " << int(c.access));
            // Each round ends by setting the mode to 0644, so this write finds a file it may
            // change even when the tests do not run as root.
            writeDisk("RO.TXT", earlier);
            ASSERT_EQ(0, ::chmod("RO.TXT", mode));
            DosResult opened = dosOpenOrCreate(c.function, "RO.TXT", c.access);
            EXPECT_EQ(c.refused, opened.failed);
            if (c.refused) {
                EXPECT_EQ(accessDenied, opened.ax);
            } else {
                EXPECT_EQ(earlier, dosReadAll(opened.ax)) << "a read-only file reads";
                dosClose(opened.ax);
            }
            // A refused create must not have emptied the file on its way to the error.
            EXPECT_EQ(earlier, readDisk("RO.TXT"));
            EXPECT_EQ(shown({"RO.TXT"}), shown(entries())) << "no temporary file";
            ::chmod("RO.TXT", 0644);
        }
    }
}

TEST_F(DosCreate, FilesStillOpenWhenTheProcessEndsAreCommitted) {
    writeDisk("RAW.BIN", earlier);
    writeDisk("TEXT.TXT", earlier);
    DosResult raw = dosOpenOrCreate(0x3C, "RAW.BIN");
    ASSERT_FALSE(raw.failed);
    dosWrite(raw.ax, "raw");
    // The raw handle has its data at DOS already, while the short line is still in the stream's
    // buffer. The exit must therefore flush streams before it commits files.
    pc98::DosStream* stream = pc98::streamOpen("TEXT.TXT", "w");
    ASSERT_NE(nullptr, stream);
    pc98::streamPuts("buffered\n", stream);
    try {
        // Under the test host the end of the process arrives as a Terminated exception, so the
        // test can go on and look at the disk. A plain return is an error.
        pc98::exitProcess(1);
        FAIL() << "exitProcess returned";
    } catch (const test::Terminated&) {
    }
    EXPECT_EQ("raw", readDisk("RAW.BIN"));
    EXPECT_EQ("buffered\r\n", readDisk("TEXT.TXT"));
    EXPECT_EQ(shown({"RAW.BIN", "TEXT.TXT"}), shown(entries()));

    // Switching the machine on afresh closes what the last run left open the same way.
    raw = dosOpenOrCreate(0x3C, "RAW.BIN");
    ASSERT_FALSE(raw.failed);
    dosWrite(raw.ax, "again");
    // Nothing closed the handle before this: the power-on itself has to put "again" in place of
    // "raw".
    test::powerOn(host);
    EXPECT_EQ("again", readDisk("RAW.BIN"));
    EXPECT_EQ(shown({"RAW.BIN", "TEXT.TXT"}), shown(entries()));
}

// A series of writes to one file: writes holds the sizes asked for, written the count each call
// should return, in the same order.
struct SpaceCase {
    const char* what;
    const char* name;
    bool existing; // opened for writing (3Dh) instead of created
    std::vector<int> writes;
    std::vector<int> written;
    bool closes; // else the new file is dropped
};

TEST_F(DosCreate, TheFreeSpaceOfADriveIsUsedUpByItsFilesOnly) {
    // Drive A has 10 bytes free. Writes of 4 and 6 use them all, so another 1 writes 0 and the
    // file is dropped, while a write of 0 bytes loses nothing and the close succeeds. Names
    // without a drive letter count against A too.
    const SpaceCase cases[] = {
        {"writes that fit, then one that does not",
         "A:FITS.BIN",
         false,
         {4, 6, 1},
         {4, 6, 0},
         false},
        {"all that fits exactly", "A:ALL.BIN", false, {4, 6, 0}, {4, 6, 0}, true},
        {"a write cut short", "CUT.BIN", false, {15, 5}, {10, 0}, false},
        {"from the root of the current drive", "\\ROOT.BIN", false, {11}, {10}, false},
        {"a file opened for writing keeps what fits", "A:OPEN.BIN", true, {12}, {10}, true},
        {"another drive", "B:OTHER.BIN", false, {100, 100}, {100, 100}, true},
    };
    fs::create_directory("b");
    for (const SpaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        pc98::Config config;
        config.drives = {{'B', "b"}};
        // Drive C has no space at all, which must not affect A or B. B has no entry here, so its
        // 200 bytes are not limited.
        config.driveFree = {{'A', 10}, {'C', 0}};
        // The power-on sets the free space anew whatever lies in the folder: ALL.BIN stays there
        // with its 10 bytes, and the next case still has 10 free.
        powerOn(config);
        // Turns the DOS name into the host's: "A:FITS.BIN" gives "FITS.BIN", "B:OTHER.BIN" gives
        // "b/OTHER.BIN" and "\ROOT.BIN" gives "ROOT.BIN". The B test looks at the first letter
        // only, so a name without a drive must not start with B.
        std::string hostName = c.name[1] == ':' ? std::string(c.name + 2) : std::string(c.name);
        if (c.name[0] == 'B') hostName = "b/" + hostName;
        if (hostName[0] == '\\') hostName.erase(0, 1);
        if (c.existing) writeDisk(hostName, "");

        // A file opened with 3Dh is written in place. That is why 10 of 12 bytes stay on the disk
        // and the close succeeds, where a created file would be dropped.
        DosResult opened = dosOpenOrCreate(c.existing ? 0x3D : 0x3C, c.name, 1);
        ASSERT_FALSE(opened.failed) << "error " << opened.ax;
        std::vector<int> written;
        std::string sent;
        for (int n : c.writes) {
            std::string bytes;
            for (int i = 0; i < n; ++i) bytes += static_cast<char>('0' + i % 10);
            DosResult w = dosWrite(opened.ax, bytes);
            // A failed call is recorded as -1, so it cannot pass for a short write of 0 bytes.
            written.push_back(w.failed ? -1 : w.ax);
            // Only the part DOS accepted is collected: of 12 bytes with 10 written, the first 10
            // are expected in the file.
            sent += bytes.substr(0, w.failed ? 0 : w.ax);
        }
        EXPECT_EQ(c.written, written);
        EXPECT_EQ(c.closes, !dosClose(opened.ax).failed);
        if (c.closes) {
            EXPECT_EQ(sent, readDisk(hostName)) << "the bytes written";
        } else {
            EXPECT_FALSE(fs::exists(hostName)) << "a new file on a full drive";
        }
    }
}

TEST_F(DosCreate, StreamsReportTheFailedWriteAndCloseWithEof) {
    pc98::Config config;
    config.driveFree = {{'A', 100}};
    powerOn(config);
    // Creating over a file gives its bytes back: a short one leaves the drive nearly as full.
    const std::string old = "F,OLD\r\n";
    writeDisk("SCRIPT.HAI", old);
    const std::string line(600, 'x');

    pc98::DosStream* s = pc98::streamOpen("SCRIPT.HAI", "w");
    ASSERT_NE(nullptr, s);
    // The 7 old bytes and the 100 free make room for 107, fewer than the stream's 512-byte buffer,
    // so the first flush already falls short.
    EXPECT_EQ(-1, pc98::streamPuts(line.c_str(), s)) << "the buffer's flush writes short";
    // Two characters would fit in the buffer, but the error stays with the stream until it is
    // closed.
    EXPECT_EQ(-1, pc98::streamPrintf(s, "%d\n", 7)) << "and the stream takes no more";
    EXPECT_EQ(0, pc98::streamWrite("ab", 1, 2, s));
    EXPECT_EQ(-1, pc98::streamClose(s));
    EXPECT_EQ(old, readDisk("SCRIPT.HAI"));
    EXPECT_EQ(shown({"SCRIPT.HAI"}), shown(entries()));

    // A short write the buffer holds until the close shows there.
    powerOn(config);
    s = pc98::streamOpen("SCRIPT.HAI", "w");
    ASSERT_NE(nullptr, s);
    // 200 characters stay in the buffer, so the call reports success. The close then writes them
    // and gets only 107 onto the drive.
    EXPECT_EQ(200, pc98::streamPrintf(s, "%s", line.substr(0, 200).c_str()));
    EXPECT_EQ(-1, pc98::streamClose(s));
    EXPECT_EQ(old, readDisk("SCRIPT.HAI"));
    EXPECT_EQ(shown({"SCRIPT.HAI"}), shown(entries()));

    // What fits is saved.
    powerOn(config);
    s = pc98::streamOpen("SCRIPT.HAI", "w");
    ASSERT_NE(nullptr, s);
    // The result counts characters as the program gave them: 5, though the line feed becomes CR LF
    // and 6 bytes reach the disk.
    EXPECT_EQ(5, pc98::streamPrintf(s, "%d\n", 1234));
    EXPECT_EQ(0, pc98::streamClose(s));
    EXPECT_EQ("1234\r\n", readDisk("SCRIPT.HAI"));
}

// One create, write and close within a case. The saves of a case share one power-on, so each
// starts with the space the one before it left.
struct Save {
    const char* name;
    int bytes;
    int written; // what fits
    bool closes; // else the write was cut short and the file dropped
};

struct GiveBackCase {
    const char* what;
    int64_t free; // on drive A:
    std::vector<Save> saves;
};

TEST_F(DosCreate, AReplacedFileAndADroppedOneGiveTheirSpaceBack) {
    // In the third case, 268 of 300 bytes leave 32. The next create gives the 268 back, so 300 of
    // 400 bytes fit, and the data is dropped. The earlier file still holds its 268, so NEW.BIN
    // gets 32 of 40 bytes. When that is dropped too, OUT.BIN can be replaced by all 300.
    const GiveBackCase cases[] = {
        {"the same scene saved again and again",
         300,
         {{"SCENE.HAI", 268, 268, true},
          {"SCENE.HAI", 268, 268, true},
          {"SCENE.HAI", 268, 268, true}}},
        {"a dropped new file", 10, {{"A.BIN", 20, 10, false}, {"B.BIN", 10, 10, true}}},
        {"a dropped replacement, and the earlier file that stays",
         300,
         {{"OUT.BIN", 268, 268, true},
          {"OUT.BIN", 400, 300, false},
          {"NEW.BIN", 40, 32, false},
          {"OUT.BIN", 300, 300, true}}},
        {"a file replaced by a shorter one",
         300,
         {{"OUT.BIN", 268, 268, true}, {"OUT.BIN", 100, 100, true}, {"NEW.BIN", 250, 200, false}}},
    };
    for (const GiveBackCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        pc98::Config config;
        config.driveFree = {{'A', c.free}};
        powerOn(config);
        int step = 0;
        for (const Save& save : c.saves) {
            // The count made in this message also picks the digit written below, so a second save
            // of the same length differs from the first.
            SCOPED_TRACE(testing::Message() << "save " << ++step << " of " << save.name);
            const std::string before = fs::exists(save.name) ? readDisk(save.name) : "";
            DosResult create = dosOpenOrCreate(0x3C, save.name);
            ASSERT_FALSE(create.failed) << "error " << create.ax;
            const std::string data(static_cast<size_t>(save.bytes), static_cast<char>('0' + step));
            EXPECT_EQ(save.written, dosWrite(create.ax, data).ax);
            EXPECT_EQ(save.closes, !dosClose(create.ax).failed);
            // A failed save must leave what the name held before it, which is an empty string for
            // a name that did not exist.
            EXPECT_EQ(save.closes ? data : before,
                      fs::exists(save.name) ? readDisk(save.name) : "");
        }
    }
}

const std::string cannotDropRoot = "root cannot take the identity of nobody here";

// Runs `body` in a child process that cannot create files in a folder of mode 0555: for root,
// which may create files anywhere, the child takes the identity of "nobody". `body` returns what
// went wrong, empty when nothing did.
template <typename Body> std::string asUnprivileged(Body body) {
    // A process that gives up root cannot take it back, so this happens in a child. The pipe
    // carries its message to the parent.
    int report[2];
    if (::pipe(report) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(report[0]);
        ::alarm(10);
        std::string failure;
        // The group has to change first: once the user is no longer root, setgid would be refused.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            failure = cannotDropRoot;
        if (failure.empty()) failure = body();
        // _exit ends the child without running destructors or exit handlers, so its copy of the
        // fixture does not clean up the folder the parent still uses.
        if (!failure.empty() && ::write(report[1], failure.data(), failure.size()) < 0) _exit(2);
        _exit(failure.empty() ? 0 : 1);
    }
    ::close(report[1]);
    // The parent has closed its own writing end, without which read would never report the end of
    // the data after the child is gone.
    std::string failure;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(report[0], buffer, sizeof buffer)) > 0) failure.append(buffer, n);
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A crash or the alarm ends the child without a message. Its status turns that into a failure,
    // since an empty text would otherwise mean success.
    if (failure.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        failure = "the child ended with status " + std::to_string(status);
    return failure;
}

struct FolderCase {
    const char* what;
    const char* earlier; // the file's contents, or null for no file
    mode_t mode;         // of the file
    int64_t free;        // on drive A:, or -1 for the host's
    const char* data;
    uint16_t createError; // 0: the create succeeds
    int written;
    bool closes;
    const char* after; // the file's contents, or null for no file
};

TEST_F(DosCreate, AWritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
    // In the second case the 3 bytes of "old" and 2 free make room for 5, so "twent" is written.
    // Written in place, the file has already lost its earlier contents, and the failed close can
    // only report the loss.
    const FolderCase cases[] = {
        {"a writable file", "earlier contents", 0666, -1, "new", 0, 3, true, "new"},
        {"a write that does not fit: what fits is kept, the close fails", "old", 0666, 2,
         "twenty bytes of data", 0, 5, false, "twent"},
        {"a read-only file", "earlier contents", 0444, -1, "new", accessDenied, 0, false,
         "earlier contents"},
        {"a new file", nullptr, 0, -1, "new", accessDenied, 0, false, nullptr},
    };
    // The unprivileged child reaches the test's folder.
    ASSERT_EQ(0, ::chmod(dir.path().c_str(), 0755));
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("RO");
        fs::create_directory("RO");
        if (c.earlier) {
            writeDisk("RO/OUT.TXT", c.earlier);
            ASSERT_EQ(0, ::chmod("RO/OUT.TXT", c.mode));
        }
        // The folder is closed to new files only after OUT.TXT is in it. A file of mode 0666 can
        // still be written by the unprivileged child.
        ASSERT_EQ(0, ::chmod("RO", 0555));
        pc98::Config config;
        if (c.free >= 0) config.driveFree = {{'A', c.free}};
        powerOn(config);

        // An EXPECT that failed in the child would never reach the parent's results, so each check
        // returns a text instead.
        const std::string failure = asUnprivileged([&c]() -> std::string {
            DosResult create = dosOpenOrCreate(0x3C, "RO\\OUT.TXT");
            if (c.createError != 0) {
                if (!create.failed) return "the create succeeded";
                if (create.ax != c.createError) return "error " + std::to_string(create.ax);
                return "";
            }
            if (create.failed) return "the create failed with error " + std::to_string(create.ax);
            const DosResult write = dosWrite(create.ax, c.data);
            if (write.ax != c.written) return std::to_string(write.ax) + " bytes written";
            const DosResult close = dosClose(create.ax);
            // The two flags have opposite senses, so being equal means that the close did not go
            // as the case expects.
            if (close.failed == c.closes) return close.failed ? "the close failed" : "it closed";
            if (close.failed && close.ax != writeFault) return "error " + std::to_string(close.ax);
            return "";
        });
        // Without the change of identity root could create files in the folder, and the case would
        // prove nothing.
        if (failure == cannotDropRoot) GTEST_SKIP() << failure;
        EXPECT_EQ("", failure);
        ::chmod("RO", 0755);
        EXPECT_EQ(c.after ? shown({"OUT.TXT"}) : shown({}), shown(entries("RO")))
            << "no temporary file";
        if (c.after) {
            EXPECT_EQ(c.after, readDisk("RO/OUT.TXT"));
        }
    }
}

} // namespace
