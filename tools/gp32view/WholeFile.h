// A whole input file in memory, read in one go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct WholeFile {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
};

// Reads `path` whole into `file`. A file longer than `largestSize` bytes is
// refused before it is read, or as soon as the read passes that size when the
// length cannot be known beforehand (a pipe). Returns true on failure, after
// reporting it on standard error.
bool readWholeFile(const char* path, std::size_t largestSize, WholeFile& file);
