// Every entry under a folder, at any depth, as the whole-program tests of
// the outputs compare it before and after a run: its kind, its bytes (a
// regular file), its link text (a symbolic link), its permissions and its
// owner. POSIX test support.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "support/BitmapBuilder.h"

struct SnapshotEntry {
    std::filesystem::file_type type;
    std::vector<std::uint8_t> bytes;
    std::string linkTarget;
    std::filesystem::perms perms;
    unsigned owner;
};

// Names are relative to `folder`, with '/' between folders.
using FolderSnapshot = std::map<std::string, SnapshotEntry>;

inline FolderSnapshot snapshotOf(const std::string& folder)
{
    namespace fs = std::filesystem;
    FolderSnapshot entries;
    std::error_code error;
    for (auto item = fs::recursive_directory_iterator(folder, error); item != fs::recursive_directory_iterator();
         item.increment(error)) {
        const fs::file_status status = fs::symlink_status(item->path());
        struct stat info;
        const unsigned owner = lstat(item->path().c_str(), &info) == 0 ? unsigned(info.st_uid) : ~0u;
        SnapshotEntry entry{status.type(), {}, {}, status.permissions(), owner};
        if (status.type() == fs::file_type::regular)
            entry.bytes = readBytes(item->path().string());
        else if (status.type() == fs::file_type::symlink)
            entry.linkTarget = fs::read_symlink(item->path()).string();
        entries.emplace(item->path().lexically_relative(folder).generic_string(), entry);
    }
    return entries;
}

// Only the entries named in `changed` may differ (and each of them must
// have), none may be gone, and the only new ones are in `changed`: no
// temporary file left, no file written that was not asked for. A replaced
// file keeps its permissions and owner.
inline void expectOnlyChanged(const FolderSnapshot& before, const FolderSnapshot& after,
                              const std::set<std::string>& changed, const std::string& what)
{
    for (const auto& [name, entry] : before) {
        const auto now = after.find(name);
        if (now == after.end()) {
            ADD_FAILURE() << what << ": " << name << " is gone";
            continue;
        }
        EXPECT_EQ(now->second.type, entry.type) << what << ": " << name;
        EXPECT_EQ(now->second.linkTarget, entry.linkTarget) << what << ": " << name;
        EXPECT_EQ(now->second.perms, entry.perms) << what << ": " << name;
        EXPECT_EQ(now->second.owner, entry.owner) << what << ": " << name;
        if (changed.count(name) == 0)
            EXPECT_TRUE(now->second.bytes == entry.bytes) << what << ": " << name << " has changed";
        else
            EXPECT_FALSE(now->second.bytes == entry.bytes) << what << ": " << name << " was not written";
    }
    for (const auto& item : after) {
        if (before.count(item.first) == 0) {
            EXPECT_EQ(changed.count(item.first), 1u) << what << ": " << item.first << " was left behind";
        }
    }
    for (const std::string& name : changed)
        EXPECT_EQ(after.count(name), 1u) << what << ": " << name << " was not made";
}

// "@" in `text` stands for `folder` (which ends with a slash).
inline std::string withFolder(std::string text, const std::string& folder)
{
    for (std::size_t at = 0; (at = text.find('@', at)) != std::string::npos; at += folder.size())
        text.replace(at, 1, folder);
    return text;
}
