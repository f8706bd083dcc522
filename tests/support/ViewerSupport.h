// Whole runs of gp32view in this process, and the fields of the bitmaps it writes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gp32view/Viewer.h"

struct ViewerRun {
    int status;
    std::string output;  // standard output
    std::string errors;  // standard error
};

inline ViewerRun runViewerWith(const std::vector<std::string>& arguments)
{
    std::vector<const char*> argv{"gp32view"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = runViewer(int(argv.size()), argv.data());
    std::string errors = ::testing::internal::GetCapturedStderr();
    return {status, ::testing::internal::GetCapturedStdout(), errors};
}

inline std::uint32_t field32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return std::uint32_t(bytes.at(at)) | std::uint32_t(bytes.at(at + 1)) << 8 | std::uint32_t(bytes.at(at + 2)) << 16 |
           std::uint32_t(bytes.at(at + 3)) << 24;
}

inline std::uint16_t field16(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return std::uint16_t(bytes.at(at) | bytes.at(at + 1) << 8);
}
