/*
 * Gives a test a directory of its own and helpers that write and read files byte for byte. The
 * path is built from the running test and the process, cleared and created on construction, and
 * deleted with all its content on destruction.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A fresh folder under the system's temporary folder for one test, removed after it.
class TempFolder {
  public:
    TempFolder() {
        // Null outside a running test, so the object has to be built inside one.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps parallel runs of the same test apart.
        path_ = std::filesystem::temp_directory_path() /
                ("ombrel-" + std::string(test->test_suite_name()) + "-" + test->name() + "-" +
                 std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Replaces an existing file; binary mode keeps line breaks such as CRLF as given.
    static void write(const std::filesystem::path& file, const std::string& bytes) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string read(const std::filesystem::path& file) {
        std::ifstream input(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(input)),
                           std::istreambuf_iterator<char>());
    }

  private:
    std::filesystem::path path_;
};
