// A whole input file in memory, read in one go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct WholeFile {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
};

// Why a file could not be had whole; the caller words it.
struct WholeFileFailure {
    enum class Kind { cannotOpen, cannotRead, tooLarge, noMemory };
    Kind kind = Kind::cannotRead;
    int error = 0;               // errno, for cannotOpen and cannotRead
    bool sizeKnown = false;      // tooLarge: the file said its length beforehand
    std::uintmax_t size = 0;     // that length
};

// Reads `path` whole into `file`. A file longer than `largestSize` bytes is
// refused before it is read, or as soon as the read passes that size when the
// length cannot be known beforehand (a pipe). True on failure, with the
// reason in `failure`.
[[nodiscard]] bool readWholeFile(const char* path, std::size_t largestSize, WholeFile& file,
                                 WholeFileFailure& failure);
