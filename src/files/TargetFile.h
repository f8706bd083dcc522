// How an output reaches the disk: whole or not at all. A regular file (or a
// name not taken yet) is written to a new temporary file in the target's own
// folder, which replaces the target only once every byte is written and the
// file is closed; until then the old target stays exactly as it was, and a
// failure or an ending signal removes the temporary file. A target that is
// not a regular file (a device such as /dev/null, a FIFO) is written
// directly, as nothing could be put in its place.
#pragma once

#include <cstdio>

#include "files/FilePath.h"

class TargetFile {
public:
    enum class Mode { binary, text };

    TargetFile() = default;
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;
    // An output neither finished nor discarded is discarded.
    ~TargetFile() { discard(); }

    // Makes the way to the target `name`: a symbolic link leads to the file
    // it names; an empty name, a folder, a missing folder or a target that
    // may not be written fail before any temporary file is made. True on
    // failure, with the reason as an errno value in `error`.
    [[nodiscard]] bool open(const char* name, Mode mode, int& error);

    // The stream to write to, once open() succeeded.
    std::FILE* stream() const { return file_; }

    // Closes the file and puts it in place of the target. True on failure,
    // with the reason in `error`; the temporary file is gone either way.
    [[nodiscard]] bool finish(int& error);

    // Closes the file and removes it: the target stays as it was. A target
    // written directly keeps whatever reached it.
    void discard();

    // The checks open() makes before anything is created: where the name
    // leads, and whether a file can be opened there. True when it cannot,
    // with the reason in `error`.
    [[nodiscard]] static bool examine(const char* name, ResolvedName& target, int& error);

private:
    [[nodiscard]] bool openTemporary(Mode mode, int& error);
    void removeTemporary();

    std::FILE* file_ = nullptr;
    bool direct_ = false;
    bool replacesFile_ = false;
    int slot_ = -1;
    ResolvedName target_;
    char temporary_[longestPathBytes] = {};
};

// Whether an output named `name` could be made, decided from the file system
// without creating anything: the name leads to a file that may be written,
// or to no file in a folder that exists and may be written, and not to a
// folder. True when it could not, with the reason in `error`.
[[nodiscard]] bool targetCannotBeMade(const char* name, int& error);
