// Where a file name leads: through symbolic links to the file itself, split
// into the folder part and the entry, so that a new file can be made beside
// it and two names can be told apart.
#pragma once

#include <cstddef>

// Room for a path and its terminating zero byte; longer names fail as the
// system's own calls would fail them.
constexpr std::size_t longestPathBytes = 4096;

struct ResolvedName {
    enum class Kind { missing, regularFile, folder, other };
    Kind kind = Kind::missing;
    // The name as given, or the name of the file its links lead to.
    char path[longestPathBytes] = {};
    // path[0, entryStart) is the folder part with its last separator, empty
    // for a name in the current folder.
    std::size_t entryStart = 0;

    const char* entry() const { return path + entryStart; }
};

// Follows `name` through symbolic links (also dangling ones: a link to a
// file not made yet leads to that file). True on failure, with the reason
// as an errno value in `error`: an empty name, a loop of links, a folder on
// the way that cannot be searched.
[[nodiscard]] bool resolveName(const char* name, ResolvedName& resolved, int& error);

// Writes the folder part of `resolved`, then `first` and `second`, into
// `into`. True when the result does not fit.
[[nodiscard]] bool nameInFolder(const ResolvedName& resolved, const char* first, const char* second,
                                char (&into)[longestPathBytes]);
