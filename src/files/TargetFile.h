// How an output reaches the disk: whole or not at all. A regular file (or a
// name not taken yet) is written to a new temporary file in the target's own
// folder, which replaces the target only once every byte is written and the
// file is closed; until then the old target stays exactly as it was. Where
// the file system can (Linux, O_TMPFILE) the temporary file has no name
// until that moment, so that nothing at all is left behind by a run that
// ends, even by SIGKILL or a power cut; elsewhere it is named beside the
// target, and a failure or an ending signal removes it. A target that is not
// a regular file (a device such as /dev/null, a FIFO, a descriptor's name
// such as /dev/fd/3 for a pipe) is written directly, as nothing could be put
// in its place.
#pragma once

#include <cstdint>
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

    // Makes the way to the target `name` (kept, not copied, until finish()):
    // a symbolic link leads to the file it names; an empty name, a folder, a
    // missing folder, a target that may not be written or a link planted in
    // a shared folder (see FilePath.h) fail before any temporary file is
    // made. True on failure, with the reason as an errno value in `error`.
    [[nodiscard]] bool open(const char* name, Mode mode, int& error);

    // The stream to write to, once open() succeeded.
    std::FILE* stream() const { return file_; }

    // Closes the file and puts it in place of the target. True on failure,
    // with the reason in `error`; the temporary file is gone either way.
    // Just before, the target is checked against the files the run has
    // read and put in place (see RunFiles.h): when it has become one of
    // them, nothing is replaced and clash() names that file.
    [[nodiscard]] bool finish(int& error);

    // The file of this run (its name as given) that the target turned out
    // to be when finish() refused; nullptr otherwise.
    const char* clash() const { return clash_; }

    // Closes the file and removes it: the target stays as it was. A target
    // written directly keeps whatever reached it.
    void discard();

    // The checks open() makes before anything is created: where the name
    // leads, and whether a file can be opened there. True when it cannot,
    // with the reason in `error`.
    [[nodiscard]] static bool examine(const char* name, ResolvedName& target, int& error);

private:
    [[nodiscard]] bool openTemporary(Mode mode, int& error);
    [[nodiscard]] bool nameTemporary(std::uint64_t& state);
#ifdef __linux__
    [[nodiscard]] bool openUnnamed(Mode mode);
    int nameUnnamed(int descriptor);
    [[nodiscard]] bool finishUnnamed(int& error);
#endif
    [[nodiscard]] bool refuseClash();
    void removeTemporary();

    std::FILE* file_ = nullptr;
    bool direct_ = false;
    bool unnamed_ = false;
    bool replacesFile_ = false;
    int slot_ = -1;
    const char* name_ = nullptr;
    const char* clash_ = nullptr;
    ResolvedName target_;
    char temporary_[longestPathBytes] = {};
};

// Whether an output named `name` could be made, decided from the file system
// without creating anything: the name leads to a file that may be written,
// or to no file in a folder that exists and may be written, and not to a
// folder. True when it could not, with the reason in `error`.
[[nodiscard]] bool targetCannotBeMade(const char* name, int& error);

// Whether the name leads through a symbolic link that another user may have
// planted in a shared folder (see FilePath.h), which an output refuses to
// follow.
bool leadsThroughPlantedLink(const char* name);
