// Tests of a drive with a folder beneath it: a name to read is found on the drive first, then in
// the lower folder; every write goes to the drive. And of how the command line lays out drive A:
// (layDriveA): the current folder or the user's folder, with the samples beneath it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "dos_calls.h"
#include "fake_host.h"
#include "host/run/options.h"
#include "pc98/dos_file.h"
#include "pc98/machine.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

using test::TempDir;

// Each file holds its own relative path, so reading one tells which was opened.
void makeFiles(const std::vector<std::string>& paths) {
    for (const std::string& p : paths) {
        const fs::path parent = fs::path(p).parent_path();
        if (!parent.empty()) fs::create_directories(parent);
        std::ofstream(p, std::ios::binary) << p;
    }
}

// Drive A: is `user` (or the current directory when `mapped` is false), with `samples` beneath.
void switchOn(test::FakeHost& host, const TempDir& dir, bool mapped) {
    pc98::Config config;
    if (mapped) config.drives = {{'A', dir.path() + "/user"}};
    config.lowerDrives = {{'A', dir.path() + "/samples"}};
    fs::create_directories(dir.path() + "/user");
    fs::create_directories(dir.path() + "/samples");
    test::powerOn(host, config);
}

struct ReadCase {
    const char* what;
    bool mapped; // drive A: is user/; else the current directory
    std::vector<std::string> files;
    std::string dosName;
    std::optional<std::string> found; // the file opened; none: the open fails
};

TEST(DriveLayers, ANameIsReadFromTheDriveFirstThenFromTheFolderBeneath) {
    const ReadCase cases[] = {
        {"on the drive only", true, {"user/FACE.B1"}, "FACE.B1", "user/FACE.B1"},
        {"beneath only", true, {"samples/HEAD.B1"}, "A:HEAD.B1", "samples/HEAD.B1"},
        {"on both: the drive wins",
         true,
         {"user/HEAD.B1", "samples/HEAD.B1"},
         "HEAD.B1",
         "user/HEAD.B1"},
        {"beneath, case ignored", true, {"samples/HEAD.B1"}, "a:head.b1", "samples/HEAD.B1"},
        {"beneath, from the root", true, {"samples/HEAD.B1"}, "\\HEAD.B1", "samples/HEAD.B1"},
        {"beneath, in a folder",
         true,
         {"samples/PICS/X.B1"},
         "A:\\pics\\x.b1",
         "samples/PICS/X.B1"},
        {"dot-dot stays at the root beneath",
         true,
         {"samples/X.B1", "X.B1"},
         "A:..\\X.B1",
         "samples/X.B1"},
        {"beneath before the host's current directory",
         true,
         {"samples/HEAD.B1", "HEAD.B1"},
         "HEAD.B1",
         "samples/HEAD.B1"},
        {"another drive has nothing beneath", true, {"samples/HEAD.B1"}, "B:HEAD.B1", {}},
        {"on neither", true, {"samples/HEAD.B1"}, "A:FACE.B1", {}},
        {"current directory as A:, beneath only",
         false,
         {"samples/HEAD.B1"},
         "A:HEAD.B1",
         "samples/HEAD.B1"},
        {"current directory as A:, on both: the drive wins",
         false,
         {"HEAD.B1", "samples/HEAD.B1"},
         "HEAD.B1",
         "HEAD.B1"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        test::FakeHost host;
        switchOn(host, dir, c.mapped);
        makeFiles(c.files);
        test::DosResult open = test::dosOpenOrCreate(0x3D, c.dosName);
        if (!c.found) {
            EXPECT_TRUE(open.failed) << "opened " << pc98::files::hostPath(open.ax);
            continue;
        }
        ASSERT_FALSE(open.failed) << "DOS error " << open.ax;
        EXPECT_EQ(*c.found, test::dosReadAll(open.ax));
        test::dosClose(open.ax);
    }
}

// A name the folder beneath holds is written on the drive: created there, the lower file as it
// was; opened for writing, it is not found (the drive lacks it).
TEST(DriveLayers, EveryWriteGoesToTheDrive) {
    for (const bool mapped : {true, false}) {
        SCOPED_TRACE(mapped ? "A: mapped" : "A: the current directory");
        TempDir dir;
        test::FakeHost host;
        switchOn(host, dir, mapped);
        makeFiles({"samples/HEAD.HAI"});
        test::DosResult created = test::dosOpenOrCreate(0x3C, "A:HEAD.HAI");
        ASSERT_FALSE(created.failed) << "DOS error " << created.ax;
        test::dosWrite(created.ax, "mine");
        test::dosClose(created.ax);
        const std::string drive = mapped ? "user/" : "";
        EXPECT_EQ("mine", test::readDisk(drive + "HEAD.HAI"));
        EXPECT_EQ("samples/HEAD.HAI", test::readDisk("samples/HEAD.HAI"));
        fs::remove(drive + "HEAD.HAI");
        EXPECT_TRUE(test::dosOpenOrCreate(0x3D, "A:HEAD.HAI", 2).failed) << "opened for writing";
    }
}

struct LayoutCase {
    const char* what;
    std::vector<std::string> args;
    const char* xdgDataHome; // nullptr: unset
    const char* home;
    std::string samples;
    std::string driveA;     // "" for none mapped
    std::string lowerA;     // "" for none
    std::string error = ""; // a part of the message when it fails
    // In the arguments and the folders, "@" stands for the test's directory.
};

// `text` with each "@" replaced by the test's directory.
std::string atDir(const std::string& text, const TempDir& dir) {
    std::string out;
    for (char ch : text) out += ch == '@' ? dir.path() : std::string(1, ch);
    return out;
}

TEST(DriveLayers, DriveAIsTheCurrentOrTheUsersFolderWithTheSamplesBeneath) {
    const LayoutCase cases[] = {
        {"plain: the current folder, the samples beneath", {}, "@/data", "@", "/s", "", "/s"},
        {"no samples found: nothing beneath", {}, "@/data", "@", "", "", ""},
        {"--drive A= alone: no samples", {"--drive", "A=@"}, "@/data", "@", "/s", "@", ""},
        {"--drive B= keeps the samples under A:",
         {"--drive", "B=@"},
         "@/data",
         "@",
         "/s",
         "",
         "/s"},
        {"--user-drive: in XDG_DATA_HOME",
         {"--user-drive"},
         "@/data",
         "@",
         "/s",
         "@/data/vilo",
         "/s"},
        {"--user-drive: XDG_DATA_HOME unset",
         {"--user-drive"},
         nullptr,
         "@/home",
         "/s",
         "@/home/.local/share/vilo",
         "/s"},
        {"--user-drive: XDG_DATA_HOME relative, so ignored",
         {"--user-drive"},
         "data",
         "@/home",
         "/s",
         "@/home/.local/share/vilo",
         "/s"},
        {"--user-drive and --drive A=",
         {"--user-drive", "--drive", "A=@"},
         "@/data",
         "@",
         "/s",
         "",
         "",
         "both map drive A:"},
        {"--user-drive without XDG_DATA_HOME or HOME",
         {"--user-drive"},
         nullptr,
         nullptr,
         "/s",
         "",
         "",
         "neither XDG_DATA_HOME nor HOME is set"},
        {"--user-drive onto a file",
         {"--user-drive"},
         "@/file",
         "@",
         "/s",
         "",
         "",
         "cannot make the folder @/file/vilo: Not a directory"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::ofstream(dir.path() + "/file") << "not a folder";
        const std::string xdg = c.xdgDataHome ? atDir(c.xdgDataHome, dir) : "";
        const std::string home = c.home ? atDir(c.home, dir) : "";
        test::ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdgDataHome ? xdg.c_str() : nullptr);
        test::ScopedEnv homeEnv("HOME", c.home ? home.c_str() : nullptr);
        std::vector<std::string> words = {"vilo"};
        for (const std::string& a : c.args) words.push_back(atDir(a, dir));
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        host::Options options;
        std::string error;
        ASSERT_TRUE(host::parseOptions(static_cast<int>(argv.size()), argv.data(), options, error))
            << error;
        const bool laid = host::layDriveA(options, c.samples, error);
        if (!c.error.empty()) {
            EXPECT_FALSE(laid);
            EXPECT_NE(std::string::npos, error.find(atDir(c.error, dir))) << error;
            continue;
        }
        ASSERT_TRUE(laid) << error;
        std::string driveA, lowerA;
        for (const pc98::DriveMapping& d : options.machine.drives)
            if (d.letter == 'A') driveA = d.directory;
        for (const pc98::DriveMapping& d : options.machine.lowerDrives)
            if (d.letter == 'A') lowerA = d.directory;
        EXPECT_EQ(atDir(c.driveA, dir), driveA);
        EXPECT_EQ(c.lowerA, lowerA);
        if (!driveA.empty()) {
            struct stat st {};
            ASSERT_EQ(0, ::stat(driveA.c_str(), &st)) << driveA << " was not made";
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            if (options.userDrive) {
                EXPECT_EQ(0700u, st.st_mode & 0777u) << "not private";
            }
        }
    }
}

} // namespace
