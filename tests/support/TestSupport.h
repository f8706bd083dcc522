// Temporary folders and whole-program runs for the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

#include "driver/RunSequence.h"
#include "support/BitmapBuilder.h"

// A fresh folder per test, removed afterwards; named after the test and the
// process, so that two test runs on one machine keep out of each other's way.
class TempDir {
public:
    TempDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
#if defined(_WIN32)
        const long process = long(_getpid());
#else
        const long process = long(getpid());
#endif
        std::string name = std::string("gp32conv-") + info->test_suite_name() + "-" + info->name() + "-" +
                           std::to_string(process);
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

// What the converter says, after the source's name, of a PNG that ends right
// after its header: told from any bitmap by its signature, then refused as a
// PNG, or as a PNG this build cannot read.
#if defined(GP32CONV_HAVE_PNG)
inline const std::string cutPng = ": PNG illisible (end of stream).\n";
#else
inline const std::string cutPng = "est un PNG : ce gp32conv a \xE9t\xE9 construit sans lecture PNG.\n";
#endif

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

// The file's text, each line end given back as "\n" once it has been found
// to be the platform's: the file is written in text mode, which ends lines
// with CR LF on Windows. A file written there in binary mode fails here.
inline std::string textOf(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = readBytes(path);
    const std::string text(bytes.begin(), bytes.end());
#if defined(_WIN32)
    std::string lines;
    lines.reserve(text.size());
    bool bareLineFeed = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        bareLineFeed = bareLineFeed || (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'));
        lines += text[i];
    }
    if (bareLineFeed)
        ADD_FAILURE() << path << " has a line that ends in LF alone, not CR LF";
    return lines;
#else
    return text;
#endif
}
