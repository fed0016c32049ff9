// Tests of DOS names as the program gives them to INT 21h: Shift-JIS components and separators,
// drive letters, `..` within a drive, the lookup ignoring case and the other Unicode spellings of
// Shift-JIS characters, host absolute paths and UTF-8 names, names that are no DOS names, and
// DOS's error codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/sjis.h"
#include "dos_calls.h"
#include "fake_host.h"
#include "pc98/dos_crt.h"
#include "pc98/dos_file.h"
#include "pc98/machine.h"
#include "pc98/pc98.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

using test::TempDir;

// Each file holds its own relative path, so reading a file tells which one was opened.
void makeFiles(const std::vector<std::string>& paths) {
    for (const std::string& p : paths) {
        if (p.back() == '/') {
            fs::create_directories(p);
            continue;
        }
        fs::path parent = fs::path(p).parent_path();
        if (!parent.empty()) fs::create_directories(parent);
        std::ofstream(p, std::ios::binary) << p;
    }
}

// Every file under the current directory as "path=content", sorted: the whole tree in one string.
std::string tree() {
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(".")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        lines.push_back(entry.path().lexically_relative(".").string() + "=" + content.str());
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// "@" at the start of a name stands for the test's directory.
std::string expand(const std::string& name, const TempDir& dir) {
    return !name.empty() && name[0] == '@' ? dir.path() + name.substr(1) : name;
}

using test::dosClose;
using test::dosOpenOrCreate;
using test::dosReadAll;
using test::DosResult;
using test::dosWrite;

// Drive A is a directory named relative to the current one, C an absolute one, B is unmapped.
void switchOn(test::FakeHost& host, const TempDir& dir) {
    pc98::Config config;
    config.drives = {{'A', "driveA"}, {'C', dir.path() + "/driveC"}};
    test::powerOn(host, config);
}

struct LookupCase {
    const char* what;
    std::vector<std::string> files;
    std::string dosName;
    std::string found; // relative to the test's directory
};

TEST(DosNames, ExistingFilesAreFoundByTheirDosNames) {
    const std::string hyo = "\xE8\xA1\xA8"; // 表 in UTF-8; as Shift-JIS it reads as other kanji
    const std::string hyoAsSjis = pc98::sjis::toUtf8(hyo);
    const LookupCase cases[] = {
        {"plain name", {"PIC.B1"}, "PIC.B1", "PIC.B1"},
        {"case ignored", {"PIC.B1"}, "pic.b1", "PIC.B1"},
        {"exact spelling first", {"PIC.B1", "pic.b1"}, "pic.b1", "pic.b1"},
        {"first match in byte order", {"pic.b1", "PIC.B1"}, "Pic.B1", "PIC.B1"},
        {"backslashes", {"Pics/Sub/FOO.B1"}, "Pics\\Sub\\FOO.B1", "Pics/Sub/FOO.B1"},
        {"case ignored per component", {"Pics/Sub/FOO.B1"}, "pics\\SUB\\foo.b1", "Pics/Sub/FOO.B1"},
        {"slashes", {"Pics/Sub/FOO.B1"}, "pics/SUB/foo.b1", "Pics/Sub/FOO.B1"},
        {"doubled separators", {"Pics/Sub/FOO.B1"}, "pics\\\\sub/\\foo.b1", "Pics/Sub/FOO.B1"},
        {"dot and dot-dot",
         {"Pics/Sub/FOO.B1"},
         "pics\\.\\sub\\..\\SUB\\foo.b1",
         "Pics/Sub/FOO.B1"},
        {"5Ch as the trail byte of a kanji", {"表.B1"}, "\x95\x5C.B1", "表.B1"},
        {"kanji directory", {"表/X.B1"}, "\x95\x5C\x5CX.B1", "表/X.B1"},
        {"hiragana", {"あ.B1"}, "\x82\xA0.B1", "あ.B1"},
        {"7Ch, as |, the trail byte of a katakana",
         {"ポ/ポ.B1"},
         "\x83\x7C\\\x83\x7C.B1",
         "ポ/ポ.B1"},
        {"half-width katakana", {"ｱ.B1"}, "\xB1.B1", "ｱ.B1"},
        {"not Shift-JIS: bytes kept", {"\x80\xFD.B1"}, "\x80\xFD.B1", "\x80\xFD.B1"},
        {"drive root", {"driveA/DIR/F.B1"}, "A:\\DIR\\F.B1", "driveA/DIR/F.B1"},
        {"drive without backslash", {"driveA/F.B1"}, "A:F.B1", "driveA/F.B1"},
        {"lower-case drive letter", {"driveA/F.B1"}, "a:f.b1", "driveA/F.B1"},
        {"drive mapped to an absolute path", {"driveC/F.B1"}, "C:\\F.B1", "driveC/F.B1"},
        {"unmapped drive", {"F.B1", "driveA/F.B1"}, "B:\\F.B1", "F.B1"},
        {"root of the current drive", {"F.B1", "driveA/F.B1"}, "\\F.B1", "driveA/F.B1"},
        {"no drive: the current drive", {"F.B1", "driveA/F.B1"}, "F.B1", "driveA/F.B1"},
        {"no drive, missing there: the host's current directory", {"F.B1"}, "F.B1", "F.B1"},
        {"no drive, directories missing there too", {"Pics/F.B1"}, "pics\\f.b1", "Pics/F.B1"},
        {"host absolute path", {"Pics/PIC.B1"}, "@/Pics/PIC.B1", "Pics/PIC.B1"},
        {"host absolute, case ignored",
         {"Pics/Sub/FOO.B1"},
         "@/pics/sub/Foo.b1",
         "Pics/Sub/FOO.B1"},
        {"host absolute with characters DOS never takes",
         {"a:b/Q?<|>.B1"},
         "@/a:b/Q?<|>.B1",
         "a:b/Q?<|>.B1"},
        {"host absolute in Shift-JIS", {"あ/F.B1"}, "@/\x82\xA0/F.B1", "あ/F.B1"},
        {"host absolute in UTF-8", {"表/F.B1"}, "@/" + hyo + "/F.B1", "表/F.B1"},
        {"host absolute, dot-dot is the host's",
         {"Pics/PIC.B1"},
         "@/Pics/../Pics/PIC.B1",
         "Pics/PIC.B1"},
        {"dot-dot at a drive's root", {"driveA/X.B1", "X.B1"}, "A:\\..\\X.B1", "driveA/X.B1"},
        {"dot-dot twice at a drive's root",
         {"driveA/X.B1", "X.B1"},
         "A:..\\..\\X.B1",
         "driveA/X.B1"},
        {"dot-dot at an absolute drive's root",
         {"driveC/X.B1", "X.B1"},
         "C:\\..\\X.B1",
         "driveC/X.B1"},
        {"dot-dot at the current drive's root",
         {"driveA/X.B1", "X.B1"},
         "\\D\\..\\..\\X.B1",
         "driveA/X.B1"},
        {"dot-dot at the current drive's root, no drive",
         {"driveA/X.B1", "X.B1"},
         "..\\..\\X.B1",
         "driveA/X.B1"},
        {"dot-dot at the host's current directory", {"X.B1"}, "..\\..\\X.B1", "X.B1"},
        {"dot-dot after a directory", {"driveA/D/X.B1"}, "A:\\D\\E\\..\\X.B1", "driveA/D/X.B1"},
        // é given unconverted on the command line; as Shift-JIS its bytes read as ﾃｩ.
        {"UTF-8 from the command line first", {"ﾃｩ.hai", "é.hai"}, "é.hai", "é.hai"},
        {"UTF-8 with directories", {"ﾃｩ/表.hai", "é/表.hai"}, "é/表.hai", "é/表.hai"},
        {"its Shift-JIS reading when missing", {"ﾃｩ.hai"}, "é.hai", "ﾃｩ.hai"},
        {"UTF-8 of encodable characters read as Shift-JIS first",
         {"表.hai", hyoAsSjis + ".hai"},
         hyo + ".hai",
         hyoAsSjis + ".hai"},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        test::FakeHost host;
        switchOn(host, dir);
        makeFiles(c.files);
        DosResult open = dosOpenOrCreate(0x3D, expand(c.dosName, dir));
        ASSERT_FALSE(open.failed) << "DOS error " << open.ax;
        EXPECT_EQ(c.found, dosReadAll(open.ax));
        std::string host_path = pc98::files::hostPath(open.ax);
        EXPECT_EQ(fs::path(dir.path() + "/" + c.found), fs::canonical(host_path))
            << "host path " << host_path;
        dosClose(open.ax);
    }
}

TEST(DosNames, WithoutMappingsEveryDriveIsTheCurrentDirectory) {
    for (const char* name : {"A:\\F.B1", "A:F.B1", "Z:F.B1", "\\F.B1", "F.B1"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        test::FakeHost host;
        test::powerOn(host);
        makeFiles({"F.B1"});
        DosResult open = dosOpenOrCreate(0x3D, name);
        ASSERT_FALSE(open.failed) << "DOS error " << open.ax;
        EXPECT_EQ(dir.path() + "/F.B1", pc98::files::hostPath(open.ax));
        dosClose(open.ax);
    }
}

struct CreateCase {
    const char* what;
    std::vector<std::string> files;
    std::string dosName;
    std::string treeAfter; // "path=content" lines
};

TEST(DosNames, CreatedFilesGoWhereDosWouldPutThem) {
    const CreateCase cases[] = {
        {"new file in directories found case-insensitively",
         {"driveA/Pics/Sub/OLD.B1"},
         "PICS\\SUB\\New.B1",
         "driveA/Pics/Sub/New.B1=written\ndriveA/Pics/Sub/OLD.B1=driveA/Pics/Sub/OLD.B1\n"},
        {"existing file in another case is overwritten",
         {"driveA/Pics/Sub/OLD.B1"},
         "pics\\sub\\old.b1",
         "driveA/Pics/Sub/OLD.B1=written\n"},
        {"new Shift-JIS name", {"driveA/"}, "\x82\xA0\x95\x5C.TXT", "driveA/あ表.TXT=written\n"},
        {"new name that is not Shift-JIS",
         {"driveA/"},
         "\x80\xFD.TXT",
         "driveA/\x80\xFD.TXT=written\n"},
        {"new file on a drive", {"driveA/"}, "A:\\OUT.B1", "driveA/OUT.B1=written\n"},
        {"no drive: on the current drive, not in the host's current directory",
         {"OLD.HAI", "driveA/"},
         "OLD.HAI",
         "OLD.HAI=OLD.HAI\ndriveA/OLD.HAI=written\n"},
        {"new file under a host absolute path",
         {"Pics/"},
         "@/PICS/OUT.B1",
         "Pics/OUT.B1=written\n"},
        {"new file under the table's spelling",
         {"driveA/"},
         "\x81\x60.TXT",
         "driveA/\uFF5E.TXT=written\n"},
        {"existing file under the other spelling",
         {"driveA/\u301C.TXT"},
         "\x81\x60.txt",
         "driveA/\u301C.TXT=written\n"},
        {"new file in a directory of the other spelling",
         {"driveA/\u2212/"},
         "\x81\x7C\\NEW.TXT",
         "driveA/\u2212/NEW.TXT=written\n"},
        {"Shift-JIS that reads as UTF-8, new",
         {"driveA/"},
         "\xC3\xA9.TXT",
         "driveA/ﾃｩ.TXT=written\n"},
        {"dot-dot at a drive's root, new",
         {"driveA/"},
         "A:\\..\\NEW.B1",
         "driveA/NEW.B1=written\n"},
    };
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        test::FakeHost host;
        switchOn(host, dir);
        makeFiles(c.files);
        DosResult create = dosOpenOrCreate(0x3C, expand(c.dosName, dir));
        ASSERT_FALSE(create.failed) << "DOS error " << create.ax;
        dosWrite(create.ax, "written");
        dosClose(create.ax);
        EXPECT_EQ(c.treeAfter, tree());
    }
}

// A pattern of names: '#' stands for a character as the CP932 table spells it, '~' for it as other
// mappings do.
std::string spelled(std::string pattern, const std::string& table, const std::string& other) {
    std::string out;
    for (char c : pattern) out += c == '#' ? table : c == '~' ? other : std::string(1, c);
    return out;
}

struct Spelling {
    const char* sjis;
    const char* table;
    const char* other;
};

struct SpellingCase {
    const char* what;
    std::vector<std::string> files;
    std::string dosName; // '#' the character in Shift-JIS
    std::string found;
};

TEST(DosNames, ShiftJisCharactersAreFoundUnderEitherUnicodeSpelling) {
    const Spelling spellings[] = {
        {"\x81\x60", "\uFF5E", "\u301C"}, {"\x81\x61", "\u2225", "\u2016"},
        {"\x81\x7C", "\uFF0D", "\u2212"}, {"\x81\x91", "\uFFE0", "\u00A2"},
        {"\x81\x92", "\uFFE1", "\u00A3"}, {"\x81\xCA", "\uFFE2", "\u00AC"},
        {"\x81\x5C", "\u2015", "\u2014"}, {"\x81\x5F", "\uFF3C", "\\"},
        {"\xFA\x55", "\uFFE4", "\u00A6"},
    };
    const SpellingCase cases[] = {
        {"the other spelling", {"X~.B1"}, "X#.B1", "X~.B1"},
        {"the other spelling in another case", {"x~.b1"}, "X#.B1", "x~.b1"},
        {"the table's spelling first", {"X~.B1", "X#.B1"}, "X#.B1", "X#.B1"},
        {"the table's spelling in another case before the other",
         {"X~.B1", "x#.b1"},
         "X#.B1",
         "x#.b1"},
        {"the other spelling before it in another case", {"x~.b1", "X~.B1"}, "X#.B1", "X~.B1"},
        {"a directory", {"~D/X~.B1"}, "#d\\X#.B1", "~D/X~.B1"},
    };
    for (const Spelling& sp : spellings) {
        for (const SpellingCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << sp.table);
            TempDir dir;
            test::FakeHost host;
            test::powerOn(host);
            std::vector<std::string> files;
            for (const std::string& f : c.files) files.push_back(spelled(f, sp.table, sp.other));
            makeFiles(files);
            DosResult open = dosOpenOrCreate(0x3D, spelled(c.dosName, sp.sjis, sp.other));
            ASSERT_FALSE(open.failed) << "DOS error " << open.ax;
            const std::string found = spelled(c.found, sp.table, sp.other);
            EXPECT_EQ(found, dosReadAll(open.ax));
            dosClose(open.ax);
        }
    }
}

struct ErrorCase {
    const char* what;
    uint8_t function;
    uint8_t access;
    std::string dosName;
    uint16_t error;
};

TEST(DosNames, FailuresGiveDosErrorCodes) {
    // A file named by the first 256 bytes of a longer name, which the name must not open.
    const std::string longFile = "Pics/Sub/" + std::string(247, 'L');
    const std::string longName = "Pics\\Sub\\" + std::string(291, 'L');
    const std::vector<std::string> files = {
        "driveA/PIC.B1",
        "driveA/Pics/Sub/FOO.B1",
        ".B1",
        "driveA/.B1",
        "driveA/DIR/.R1",
        "driveA/.HID/F.B1",
        "driveA/" + longFile,
        "HERE.B1",
        // Host files of the names DOS refuses: a name that was not refused would open them.
        "driveA/<>|.HAI",
        "driveA/L<G>.B1",
        "driveA/P|.B1",
        "driveA/Q\"T.B1",
        "driveA/ST*.B1",
        "driveA/Q?.B1",
        "driveA/CC:D.B1",
        "driveA/D:X/F.B1",
        "driveA/D?/F.B1",
    };
    const ErrorCase cases[] = {
        {"missing file", 0x3D, 0, "NOPE.B1", 2},
        {"missing file in a found directory", 0x3D, 0, "pics\\NOPE.B1", 2},
        {"missing file, write access", 0x3D, 1, "NOPE.B1", 2},
        {"write access: the current drive only", 0x3D, 1, "HERE.B1", 2},
        {"missing directory", 0x3D, 0, "NODIR\\PIC.B1", 3},
        {"a file used as a directory", 0x3D, 0, "PIC.B1\\X", 3},
        {"create in a missing directory", 0x3C, 0, "NODIR\\NEW.B1", 3},
        {"directory opened", 0x3D, 0, "Pics", 5},
        {"directory opened for writing", 0x3D, 2, "pics", 5},
        {"directory created over", 0x3C, 0, "PICS", 5},
        {"access code 3", 0x3D, 3, "PIC.B1", 12},
        {"no base name", 0x3D, 0, ".B1", 2},
        {"no base name on a drive", 0x3D, 0, "A:.B1", 2},
        {"no base name in a directory", 0x3D, 2, "A:\\DIR\\.R1", 2},
        {"no base name in a host path", 0x3D, 0, "@/.B1", 2},
        {"no base name, created", 0x3C, 0, "A:\\.B1", 3},
        {"a directory without a base name", 0x3D, 0, ".HID\\F.B1", 3},
        {"< and >", 0x3D, 0, "L<G>.B1", 2},
        {"< > and |, created", 0x3C, 0, "A:<>|.HAI", 3},
        {"|", 0x3D, 2, "A:\\P|.B1", 2},
        {"a double quote", 0x3D, 0, "Q\"T.B1", 2},
        {"*", 0x3D, 0, "ST*.B1", 2},
        {"?, created", 0x3C, 0, "Q?.B1", 3},
        {"a colon after the drive's", 0x3D, 0, "A:CC:D.B1", 2},
        {"a colon without a drive", 0x3C, 0, "CC:D.B1", 3},
        {"a colon in a directory part", 0x3D, 0, "D:X\\F.B1", 3},
        {"? in a directory part, created", 0x3C, 0, "A:\\D?\\NEW.B1", 3},
        {"longer than DOS takes", 0x3D, 0, longName, 3},
        {"longer than DOS takes, created", 0x3C, 0, longName, 3},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        test::FakeHost host;
        switchOn(host, dir);
        makeFiles(files);
        const std::string before = tree();
        DosResult result = dosOpenOrCreate(c.function, expand(c.dosName, dir), c.access);
        EXPECT_TRUE(result.failed);
        EXPECT_EQ(c.error, result.ax);
        EXPECT_EQ(before, tree());
    }
}

TEST(DosNames, TheRuntimeOpensNoNameLongerThanDosTakes) {
    TempDir dir;
    test::FakeHost host;
    test::powerOn(host);
    // The first 255 bytes of the name are this file's.
    const std::string file = std::string(200, 'D') + "/" + std::string(54, 'F');
    makeFiles({file});
    const std::string name = std::string(200, 'D') + "\\" + std::string(54, 'F') + "MORE";
    for (const char* mode : {"r", "r+", "a", "w"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(nullptr, pc98::streamOpen(name.c_str(), mode));
    }
    EXPECT_EQ(-1, pc98::handleOpen(name.c_str(), 0));
    EXPECT_EQ(file + "=" + file + "\n", tree());
}

} // namespace

// With the machine finding names beside the text file being read, a name read while a script is
// open is found in the script's folder when it is there, whatever its drive; otherwise, and once
// the script is closed, where it would be without.
TEST(DosNames, NamesReadWhileAScriptIsReadAreFoundBesideIt) {
    struct BesideCase {
        const char* what;
        std::vector<std::string> files;
        std::string script; // opened as a text stream to read, by this name
        std::string dosName;
        std::string found;      // with the script open
        std::string foundAfter; // once it is closed; empty: not found
    };
    const BesideCase cases[] = {
        {"bare name",
         {"scenes/S.HAI", "scenes/CAT.B1", "driveA/CAT.B1"},
         "scenes/S.HAI",
         "CAT.B1",
         "scenes/CAT.B1",
         "driveA/CAT.B1"},
        {"relative name, case ignored",
         {"scenes/S.HAI", "scenes/Pics/CAT.B1"},
         "scenes/s.hai",
         "PICS\\cat.b1",
         "scenes/Pics/CAT.B1",
         ""},
        {"drive letter, the picture beside",
         {"scenes/S.HAI", "scenes/HEAD.B1", "driveA/HEAD.B1"},
         "scenes/S.HAI",
         "A:HEAD.B1",
         "scenes/HEAD.B1",
         "driveA/HEAD.B1"},
        {"drive letter, not beside: on the drive",
         {"scenes/S.HAI", "driveA/HEAD.B1"},
         "scenes/S.HAI",
         "A:HEAD.B1",
         "driveA/HEAD.B1",
         "driveA/HEAD.B1"},
        {"another drive and its root",
         {"scenes/S.HAI", "scenes/X.B1", "driveC/X.B1"},
         "scenes/S.HAI",
         "C:\\X.B1",
         "scenes/X.B1",
         "driveC/X.B1"},
        {"script by a host path",
         {"scenes/S.HAI", "scenes/CAT.B1", "driveA/CAT.B1"},
         "@/scenes/S.HAI",
         "A:\\CAT.B1",
         "scenes/CAT.B1",
         "driveA/CAT.B1"},
        {"host absolute name stays",
         {"scenes/S.HAI", "scenes/CAT.B1", "CAT.B1"},
         "scenes/S.HAI",
         "@/CAT.B1",
         "CAT.B1",
         "CAT.B1"},
        {"dot-dot stops at the script's folder",
         {"scenes/S.HAI", "scenes/CAT.B1", "CAT.B1"},
         "scenes/S.HAI",
         "..\\CAT.B1",
         "scenes/CAT.B1",
         "CAT.B1"},
    };
    for (const BesideCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        test::FakeHost host;
        pc98::Config config;
        config.drives = {{'A', "driveA"}, {'C', dir.path() + "/driveC"}};
        config.findBesideTextFiles = true;
        test::powerOn(host, config);
        makeFiles(c.files);
        fs::create_directories("driveA");
        pc98::DosStream* script = pc98::streamOpen(expand(c.script, dir).c_str(), "r");
        ASSERT_NE(nullptr, script);
        // A second text file opened while the script is open (a palette file) changes nothing.
        pc98::DosStream* inner = pc98::streamOpen(expand(c.script, dir).c_str(), "r");
        ASSERT_NE(nullptr, inner);
        pc98::streamClose(inner);
        for (const std::string* expected : {&c.found, &c.foundAfter}) {
            if (expected == &c.foundAfter) pc98::streamClose(script);
            DosResult open = dosOpenOrCreate(0x3D, expand(c.dosName, dir));
            if (expected->empty()) {
                EXPECT_TRUE(open.failed) << "found " << dosReadAll(open.ax);
                continue;
            }
            ASSERT_FALSE(open.failed) << "DOS error " << open.ax;
            EXPECT_EQ(*expected, dosReadAll(open.ax))
                << (expected == &c.found ? "with the script open" : "after it closed");
            dosClose(open.ax);
        }
    }
    // Without the option a script's folder counts for nothing.
    TempDir dir;
    test::FakeHost host;
    pc98::Config config;
    config.drives = {{'A', "driveA"}};
    test::powerOn(host, config);
    makeFiles({"scenes/S.HAI", "scenes/HEAD.B1", "driveA/HEAD.B1"});
    pc98::DosStream* script = pc98::streamOpen("scenes/S.HAI", "r");
    ASSERT_NE(nullptr, script);
    DosResult open = dosOpenOrCreate(0x3D, "A:HEAD.B1");
    ASSERT_FALSE(open.failed);
    EXPECT_EQ("driveA/HEAD.B1", dosReadAll(open.ax));
    dosClose(open.ax);
    pc98::streamClose(script);
}
