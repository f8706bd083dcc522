// What kind of picture a source holds, as its first bytes say.
#pragma once

#include <cstddef>
#include <cstdint>

enum class SourceFormat {
    png,      // the 8-byte PNG signature
    bitmap,   // "BM"
    unknown,  // neither, or too few bytes to tell
};

// Enough bytes to tell every format apart.
constexpr std::size_t sourceFormatBytes = 8;

// `count` is how many bytes the source holds at `first`, at most
// sourceFormatBytes of them looked at.
SourceFormat sourceFormatOf(const std::uint8_t* first, std::size_t count);
