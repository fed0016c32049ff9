// vilo-picture export run as the built tool: a write that fails (a full disk, a file size limit,
// a pipe whose reader has gone) exits 1 and leaves nothing, the PNG gets the usual permissions,
// only .png names are taken, and picture files that are no ordinary files are refused.
#include "picture_tool_run.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#ifdef VILO_PICTURE_TOOL

namespace {

namespace fs = std::filesystem;

class PictureExport : public ::testing::Test {
  protected:
    void SetUp() override {
        // A picture whose PNG does not compress to almost nothing: every byte of the planes varies.
        std::vector<uint8_t> plane(32000);
        for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint8_t>(i * 37 + i / 91);
        test::putFile(path("P.B1"), plane);
        std::reverse(plane.begin(), plane.end());
        test::putFile(path("P.G1"), plane);
    }
    std::string path(const std::string& name) const { return dir.path() + "/" + name; }
    std::vector<std::string> entries(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    test::ToolRun exportTo(const std::string& out, const std::string& prefix = "") {
        return test::runPictureTool("export '" + path("P") + "' '" + out + "'", path("err"),
                                    prefix);
    }

    test::TempDir dir;
};

TEST_F(PictureExport, AFullDiskFailsWithStatusOneAndLeavesNoFile) {
    const std::vector<std::string> devBefore = entries("/dev");
    const test::ToolRun run = exportTo("/dev/full");
    EXPECT_EQ(run.status, 1) << run.stderrText;
    EXPECT_NE(run.stderrText.find("cannot write /dev/full: No space left on device"),
              std::string::npos)
        << run.stderrText;
    EXPECT_EQ(entries("/dev"), devBefore);
    struct stat st;
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/full is still the device";
}

TEST_F(PictureExport, AWriteCutShortLeavesTheEarlierFileAndNoOther) {
    // A limit of a few KiB on the size of any file written: the PNG cannot be written whole.
    test::putFile(path("p.png"), {'o', 'l', 'd'});
    const test::ToolRun run = exportTo(path("p.png"), "ulimit -f 8; trap '' XFSZ;");
    EXPECT_EQ(run.status, 1) << run.stderrText;
    EXPECT_NE(run.stderrText.find("cannot write " + path("p.png")), std::string::npos)
        << run.stderrText;
    EXPECT_EQ(test::fileBytes(path("p.png")), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"P.B1", "P.G1", "err", "p.png"}));

    // Without the limit the same export replaces it.
    ASSERT_EQ(exportTo(path("p.png")).status, 0);
    EXPECT_GT(test::fileBytes(path("p.png")).size(), 8192u);
}

TEST_F(PictureExport, ThePngGetsThePermissionsOfANewFile) {
    struct Case {
        const char* umask;
        unsigned mode;
    } cases[] = {{"022", 0644}, {"027", 0640}, {"002", 0664}};
    for (const Case& c : cases) {
        const std::string out = path(std::string("p") + c.umask + ".png");
        ASSERT_EQ(exportTo(out, std::string("umask ") + c.umask + ";").status, 0) << c.umask;
        struct stat st;
        ASSERT_EQ(stat(out.c_str(), &st), 0) << out;
        EXPECT_EQ(st.st_mode & 07777, c.mode) << "umask " << c.umask;
    }
}

TEST_F(PictureExport, ANameNotEndingInPngIsRefused) {
    for (const char* name : {"p.jpg", "p", "p.png.txt", ".png"}) {
        const test::ToolRun run = exportTo(path(name));
        EXPECT_EQ(run.status, 2) << name << "\n" << run.stderrText;
        EXPECT_NE(run.stderrText.find("does not end in .png"), std::string::npos) << run.stderrText;
        EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"P.B1", "P.G1", "err"})) << name;
    }
    EXPECT_EQ(exportTo(path("upper.PNG")).status, 0) << "the suffix in capitals is a PNG too";
}

TEST_F(PictureExport, APictureFileThatIsAFifoOrAFolderIsRefusedWithoutWaiting) {
    struct Case {
        const char* name;
        bool fifo; // else a folder
    } cases[] = {{"P.R1", true}, {"P.ALG", true}, {"P.E1", false}, {"P.ALG", false}};
    for (const Case& c : cases) {
        const std::string file = path(c.name);
        ASSERT_EQ(c.fifo ? mkfifo(file.c_str(), 0644) : mkdir(file.c_str(), 0755), 0) << c.name;
        // A FIFO without a writer would keep an open for reading waiting: 10 seconds are ample.
        const test::ToolRun run = test::runPictureTool(
            "export '" + path("P") + "' '" + path("p.png") + "'", path("err"), "", 10);
        EXPECT_EQ(run.status, 2) << c.name << (c.fifo ? " (FIFO)\n" : " (folder)\n")
                                 << run.stderrText;
        const std::string expected = "vilo-picture: cannot read " + file + ": " +
                                     (c.fifo ? "not an ordinary file" : "Is a directory") + "\n";
        EXPECT_EQ(run.stderrText, expected) << c.name;
        EXPECT_FALSE(fs::exists(path("p.png"))) << c.name;
        fs::remove(file);
    }
}

TEST_F(PictureExport, AFifoWithoutAReaderIsAWriteErrorNotAWait) {
    const std::string fifo = path("out.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Nobody reads the FIFO: an open that waited for a reader would run into the timeout.
    const test::ToolRun run =
        test::runPictureTool("export '" + path("P") + "' '" + fifo + "'", path("err"), "", 10);
    EXPECT_EQ(run.status, 1) << run.stderrText;
    EXPECT_EQ(run.stderrText,
              "vilo-picture: cannot write " + fifo + ": " + std::strerror(ENXIO) + "\n");
}

TEST_F(PictureExport, AReaderThatLeavesIsAWriteErrorNotAKill) {
    // Planes of noise: the PNG is larger than a pipe holds, so a reader that takes 100 bytes
    // and leaves makes the rest of the write fail.
    uint32_t state = 12345;
    for (const char* name : {"P.B1", "P.R1", "P.G1", "P.E1"}) {
        std::vector<uint8_t> plane(32000);
        for (uint8_t& b : plane)
            b = static_cast<uint8_t>((state = state * 1103515245 + 12345) >> 16);
        test::putFile(path(name), plane);
    }
    const std::string command = "bash -c \"timeout 60 '" + std::string(VILO_PICTURE_TOOL) +
                                "' export '" + path("P") + "' /dev/stdout 2>'" + path("err") +
                                "' | head -c 100 > /dev/null; exit \\${PIPESTATUS[0]}\"";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << raw;
    const std::vector<uint8_t> err = test::fileBytes(path("err"));
    const std::string message(err.begin(), err.end());
    EXPECT_EQ(WEXITSTATUS(raw), 1) << "141 is a kill by SIGPIPE\n" << message;
    EXPECT_EQ(message, "vilo-picture: cannot write /dev/stdout: Broken pipe\n");
}

} // namespace

#endif
