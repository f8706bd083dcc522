// What a file is, whatever it is called: its device and file number (on
// Windows the volume serial number and file index). Two names, or a name and
// an open file, that give one identity are one file.
#pragma once

#include <cstdint>
#include <cstdio>

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;

    bool operator==(const FileIdentity& other) const { return device == other.device && index == other.index; }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// The identity of the file `path` leads to, through any links. True when it
// cannot be had (no such file, or no right to look).
[[nodiscard]] bool identityOfName(const char* path, FileIdentity& identity);

// The identity of an open file. True when the system cannot tell it.
[[nodiscard]] bool identityOfOpenFile(std::FILE* file, FileIdentity& identity);
