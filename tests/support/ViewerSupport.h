// Whole runs of gp32view in this process, the files it reads, and the fields
// of the bitmaps it writes.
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

inline std::vector<std::uint8_t> littleEndianWords(const std::vector<std::uint16_t>& words)
{
    std::vector<std::uint8_t> bytes;
    for (const std::uint16_t word : words)
        bytes.insert(bytes.end(), {std::uint8_t(word), std::uint8_t(word >> 8)});
    return bytes;
}

// A palette file whose entry i is the word i * 0x0101 | 1: every entry differs,
// and the flag bit, which palette files never set, must be ignored.
inline std::vector<std::uint8_t> countingPalette()
{
    std::vector<std::uint16_t> words(256);
    for (unsigned i = 0; i < 256; ++i)
        words[i] = std::uint16_t(i * 0x0101u | 1u);
    return littleEndianWords(words);
}
