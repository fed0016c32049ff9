// A file lent to the machine as its trace or its console log, as the host lends its outputs
// through the configuration: created empty here, and closed, after the machine has let go of it,
// when the object goes.
#pragma once

#include "pc98/machine.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

namespace test {

class LogFile {
  public:
    explicit LogFile(std::string path) : path_(std::move(path)) {
        file_ = std::fopen(path_.c_str(), "wb");
        if (!file_) throw std::runtime_error("cannot create " + path_);
    }
    ~LogFile() {
        pc98::closeLogs();
        if (file_) std::fclose(file_);
    }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    std::FILE* stream() const { return file_; }
    const std::string& path() const { return path_; }
    // Empties the file for a machine switched on again, as a log begins with its machine.
    void empty() {
        pc98::closeLogs();
        file_ = std::freopen(path_.c_str(), "wb", file_);
        if (!file_) throw std::runtime_error("cannot empty " + path_);
    }

  private:
    std::string path_;
    std::FILE* file_ = nullptr;
};

} // namespace test
