// The host's outputs: the name keeps its earlier file until the commit, links are written
// through, devices in place, and a failed write (a full device, a file size limit) leaves the
// earlier file and no temporary one, with the reason in the message.
#include "common/output_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int filesIn(const std::string& dir) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        (void)entry;
        ++n;
    }
    return n;
}

TEST(OutputFile, TheNameKeepsItsEarlierFileUntilTheCommit) {
    test::TempDir dir;
    std::ofstream("out.txt") << "earlier";
    host::OutputFile file;
    std::string error;
    ASSERT_TRUE(file.open("out.txt", error)) << error;
    std::fputs("new contents", file.stream());
    std::fflush(file.stream());
    EXPECT_EQ(contents("out.txt"), "earlier");
    EXPECT_EQ(filesIn("."), 2) << "the temporary file beside it";
    ASSERT_TRUE(file.commit(error)) << error;
    EXPECT_EQ(contents("out.txt"), "new contents");
    EXPECT_EQ(filesIn("."), 1);
}

TEST(OutputFile, ALinkStaysAndTheFileItNamesIsReplaced) {
    test::TempDir dir;
    std::ofstream("real.txt") << "earlier";
    ASSERT_EQ(::symlink("real.txt", "link.txt"), 0);
    std::string error;
    ASSERT_TRUE(host::writeFileAtomically("link.txt", "new", 3, error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink("link.txt"));
    EXPECT_EQ(contents("real.txt"), "new");
    EXPECT_EQ(filesIn("."), 2);
}

TEST(OutputFile, DroppedOutputsLeaveTheEarlierFile) {
    test::TempDir dir;
    std::ofstream("out.txt") << "earlier";
    {
        host::OutputFile file;
        std::string error;
        ASSERT_TRUE(file.open("out.txt", error)) << error;
        file.write("half", 4);
    } // neither committed nor discarded
    EXPECT_EQ(contents("out.txt"), "earlier");
    EXPECT_EQ(filesIn("."), 1);
}

TEST(OutputFile, FailuresSayWhatAndWhy) {
    test::TempDir dir;
    std::filesystem::create_directory("folder");
    struct Case {
        const char* path;
        bool opens;
        const char* error;
    } cases[] = {
        {"missing/out.txt", false, "cannot write missing/out.txt: No such file or directory"},
        {"folder", false, "cannot write folder: Is a directory"},
        {"/dev/full", true, "cannot write /dev/full: No space left on device"},
    };
    for (const Case& c : cases) {
        host::OutputFile file;
        std::string error;
        EXPECT_EQ(file.open(c.path, error), c.opens) << c.path;
        if (c.opens) {
            file.write("x", 1);
            EXPECT_FALSE(file.commit(error)) << c.path;
        }
        EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(filesIn("."), 1) << "nothing left but the folder";
}

// In a child limited to a small file size, as a full disk would cut a write short.
void writePastTheLimit() {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1000, 1000};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::exit(3);
    const std::string big(100000, 'x');
    std::string error;
    const bool written = host::writeFileAtomically("out.txt", big.data(), big.size(), error);
    std::fputs(error.c_str(), stderr);
    std::exit(written ? 0 : 1);
}

TEST(OutputFileDeathTest, AWriteCutShortLeavesTheEarlierFileAndNoTemporary) {
    test::TempDir dir;
    std::ofstream("out.txt") << "earlier";
    EXPECT_EXIT(writePastTheLimit(), ::testing::ExitedWithCode(1),
                "^cannot write out.txt: File too large$");
    EXPECT_EQ(contents("out.txt"), "earlier");
    EXPECT_EQ(filesIn("."), 1);
}

} // namespace
