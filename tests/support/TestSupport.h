// Temporary folders and whole-program runs for the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/RunSequence.h"

// A fresh folder per test, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("gp32conv-") + info->test_suite_name() + "-" + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The device on which every write fails for want of room, where the system
// has one. It is probed by opening it: a Windows program under wine opens it,
// although std::filesystem does not see it there.
inline bool fullDeviceOpens()
{
    std::FILE* device = std::fopen("/dev/full", "wb");
    if (device == nullptr)
        return false;
    std::fclose(device);
    return true;
}

struct RunResult {
    int status;
    std::string output;
};

// Runs the converter in this process with the given arguments (the program
// name is added), capturing what it prints.
inline RunResult runConverterWith(const std::vector<std::string>& arguments)
{
    std::vector<const char*> argv{"gp32conv"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    ::testing::internal::CaptureStdout();
    const int status = runConverter(int(argv.size()), argv.data());
    return {status, ::testing::internal::GetCapturedStdout()};
}
