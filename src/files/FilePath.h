// Where a file name leads: through symbolic links to the file itself, split
// into the folder part and the entry, so that a new file can be made beside
// it and two names can be told apart. Links are followed as the kernel would
// follow them, and only where their text is a name: a link that the kernel
// follows to something its text does not name (the descriptors of
// /proc/self/fd and /dev/fd: "pipe:[N]", a deleted file) leaves the name as
// it stands, to be opened as it is.
#pragma once

#include <cstddef>

// Room for a path and its terminating zero byte; longer names fail as the
// system's own calls would fail them.
constexpr std::size_t longestPathBytes = 4096;

struct ResolvedName {
    // `other`: anything that is to be opened where it is rather than
    // replaced: a device, a FIFO, a socket, or a name whose link text is no
    // name (then `path` is that link).
    enum class Kind { missing, regularFile, folder, other };
    Kind kind = Kind::missing;
    // The name as given, or the name of the file its links lead to.
    char path[longestPathBytes] = {};
    // A link on the way lies in a shared folder (sticky and writable by
    // all) and belongs neither to this user nor to the folder's owner: the
    // kernel's rule for such links (fs.protected_symlinks) would not let it
    // be followed, since another user may have planted it there to turn
    // this program's output onto a file of this user's.
    bool throughPlantedLink = false;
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
