// Whether a child process is part way through writing an output: its
// temporary file holds bytes. The file is either named beside the target
// (".part-" in its name) or, where the file system makes unnamed files, known
// only by the child's open descriptor, which the kernel shows as
// "FOLDER/#INODE (deleted)" in /proc/PID/fd. POSIX test support (Linux for
// the unnamed file).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

// `folder` ends with a slash.
inline bool namedTemporaryHasBytes(const std::string& folder)
{
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        std::error_code sizeError;
        if (item.path().filename().string().find(".part-") != std::string::npos &&
            std::filesystem::file_size(item.path(), sizeError) > 0)
            return true;
    }
    return false;
}

inline bool unnamedTemporaryHasBytes(pid_t child, const std::string& folder)
{
    const std::string descriptors = "/proc/" + std::to_string(child) + "/fd";
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(descriptors, error)) {
        char target[4096];
        const ssize_t length = readlink(item.path().c_str(), target, sizeof target - 1);
        if (length <= 0)
            continue;
        const std::string text(target, std::size_t(length));
        if (text.compare(0, folder.size() + 1, folder + "#") != 0)
            continue;
        struct stat info;
        if (stat(item.path().c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 0 && info.st_size > 0)
            return true;
    }
    return false;
}

inline bool childIsWriting(pid_t child, const std::string& folder)
{
    return namedTemporaryHasBytes(folder) || unnamedTemporaryHasBytes(child, folder);
}
