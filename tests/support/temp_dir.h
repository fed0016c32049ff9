// A fresh directory under /tmp that is the current directory while the object lives; removed
// with everything in it afterwards.
#pragma once

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace test {

class TempDir {
  public:
    TempDir() {
        char pattern[] = "/tmp/vilo-test-XXXXXX";
        char resolved[PATH_MAX];
        if (!::mkdtemp(pattern) || !::realpath(pattern, resolved)) std::abort();
        path_ = resolved;
        if (!::getcwd(resolved, sizeof resolved)) std::abort();
        previous_ = resolved;
        if (::chdir(path_.c_str()) != 0) std::abort();
    }
    ~TempDir() {
        if (::chdir(previous_.c_str()) != 0) std::abort();
        std::filesystem::remove_all(path_);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_, previous_;
};

} // namespace test
