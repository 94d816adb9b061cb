// A scratch directory that is the current directory while a test runs, and small
// file helpers for reading logs back.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "corvid/base/arvex.h"

namespace frametest {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const fs::path &p, const std::string &text)
{
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Lines split at LF, each keeping its CR.
inline std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

inline void SetSystemError(int code)
{
#ifdef _WIN32
    SetLastError((DWORD)code);
#else
    errno = code;
#endif
}

class TempDirTest : public ::testing::Test {
protected:
    fs::path Dir;
    fs::path OldDir;

    void SetUp() override
    {
        static std::atomic<int> serial{0};
        OldDir = fs::current_path();
        Dir = fs::temp_directory_path() /
              ("frametest_" + std::to_string((unsigned long)time(nullptr)) + "_" + std::to_string(serial++) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        fs::current_path(Dir);
    }

    void TearDown() override
    {
        LogOption("/LOGITCLOSE");
        fs::current_path(OldDir);
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }

    // Text written to a fresh log while fn runs.
    template <class F> std::string Logged(F fn)
    {
        fs::path file = Dir / "capture.log";
        std::string opt = "/LOGIT:" + file.string();
        EXPECT_EQ(LogOption(opt.c_str()), 1);
        fn();
        LogOption("/LOGITCLOSE");
        return ReadFile(file);
    }
};

}  // namespace frametest
