#include "files/FilePath.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

bool isSeparator(char c)
{
#ifdef _WIN32
    return c == '/' || c == '\\' || c == ':';
#else
    return c == '/';
#endif
}

std::size_t entryStartOf(const char* path)
{
    std::size_t start = 0;
    for (std::size_t i = 0; path[i] != '\0'; ++i)
        if (isSeparator(path[i]))
            start = i + 1;
    return start;
}

// Copies `text` to `into` at `at`; true when it does not fit.
[[nodiscard]] bool append(char (&into)[longestPathBytes], std::size_t& at, const char* text)
{
    const std::size_t length = std::strlen(text);
    if (length >= longestPathBytes - at)
        return true;
    std::memcpy(into + at, text, length + 1);
    at += length;
    return false;
}

#ifndef _WIN32
ResolvedName::Kind kindOf(unsigned mode)
{
    if ((mode & S_IFMT) == S_IFREG)
        return ResolvedName::Kind::regularFile;
    if ((mode & S_IFMT) == S_IFDIR)
        return ResolvedName::Kind::folder;
    return ResolvedName::Kind::other;
}
#endif

// The name as given is where resolving starts. True when it cannot be one.
[[nodiscard]] bool takeName(const char* name, ResolvedName& resolved, int& error)
{
    std::size_t length = 0;
    if (name[0] == '\0') {
        error = ENOENT;
        return true;
    }
    if (append(resolved.path, length, name)) {
        error = ENAMETOOLONG;
        return true;
    }
    return false;
}

}  // namespace

#ifdef _WIN32

// Links are rare on Windows and replacing one replaces the link itself, so
// the name is taken as it stands. Opened without any access, a name tells
// what it is without being touched: a disk file or folder, or a device such
// as NUL or CON.
bool resolveName(const char* name, ResolvedName& resolved, int& error)
{
    if (takeName(name, resolved, error))
        return true;
    resolved.entryStart = entryStartOf(resolved.path);
    const HANDLE handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        resolved.kind = ResolvedName::Kind::missing;
        return false;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        resolved.kind = ResolvedName::Kind::other;
    } else {
        BY_HANDLE_FILE_INFORMATION information;
        const bool known = GetFileInformationByHandle(handle, &information) != 0;
        resolved.kind = known && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                            ? ResolvedName::Kind::folder
                            : ResolvedName::Kind::regularFile;
    }
    CloseHandle(handle);
    return false;
}

#else

namespace {

// Whether the link `info` describes, in the folder part of `at`, is one the
// kernel's rule for shared folders would refuse to follow: the folder is
// sticky and writable by all, and the link belongs neither to this user nor
// to the folder's owner. A folder that cannot be looked at leaves it to the
// system, which fails the name anyway.
bool isPlanted(const ResolvedName& at, const struct stat& link)
{
    char folder[longestPathBytes];
    struct stat info;
    if (nameInFolder(at, ".", "", folder) || stat(folder, &info) != 0)
        return false;
    if ((info.st_mode & S_ISVTX) == 0 || (info.st_mode & S_IWOTH) == 0)
        return false;
    const uid_t user = geteuid();
    return link.st_uid != user && link.st_uid != info.st_uid;
}

// Whether the kernel, following the link `link`, reaches something other
// than the name `text` leads to: the magic links of /proc/self/fd, whose
// text ("pipe:[N]", "/x (deleted)") names nothing or an unrelated file. A
// link the kernel cannot follow (dangling: the file is made later) is taken
// by its text.
bool textMissesTarget(const char* link, const char* text)
{
    struct stat reached;
    if (stat(link, &reached) != 0)
        return false;
    struct stat named;
    if (stat(text, &named) != 0)
        return true;
    return reached.st_dev != named.st_dev || reached.st_ino != named.st_ino;
}

}  // namespace

bool resolveName(const char* name, ResolvedName& resolved, int& error)
{
    // As many links as the system itself follows before it gives up.
    constexpr int mostLinks = 40;
    if (takeName(name, resolved, error))
        return true;
    resolved.throughPlantedLink = false;
    for (int links = 0; links <= mostLinks; ++links) {
        resolved.entryStart = entryStartOf(resolved.path);
        struct stat info;
        if (lstat(resolved.path, &info) != 0) {
            if (errno != ENOENT) {
                error = errno;
                return true;
            }
            resolved.kind = ResolvedName::Kind::missing;
            return false;
        }
        if (!S_ISLNK(info.st_mode)) {
            resolved.kind = kindOf(unsigned(info.st_mode));
            return false;
        }
        if (isPlanted(resolved, info))
            resolved.throughPlantedLink = true;
        char link[longestPathBytes];
        const ssize_t linkLength = readlink(resolved.path, link, sizeof link - 1);
        if (linkLength < 0) {
            error = errno;
            return true;
        }
        link[linkLength] = '\0';
        // A relative link is read from the folder that holds the link.
        char next[longestPathBytes];
        std::memcpy(next, resolved.path, resolved.entryStart);
        std::size_t at = link[0] == '/' ? 0 : resolved.entryStart;
        if (append(next, at, link)) {
            error = ENAMETOOLONG;
            return true;
        }
        if (textMissesTarget(resolved.path, next)) {
            // Opened by the link's own name, the kernel reaches the right file.
            resolved.kind = ResolvedName::Kind::other;
            return false;
        }
        std::memcpy(resolved.path, next, at + 1);
    }
    error = ELOOP;
    return true;
}

#endif

bool nameInFolder(const ResolvedName& resolved, const char* first, const char* second,
                  char (&into)[longestPathBytes])
{
    if (resolved.entryStart >= longestPathBytes)
        return true;
    std::memcpy(into, resolved.path, resolved.entryStart);
    into[resolved.entryStart] = '\0';
    std::size_t at = resolved.entryStart;
    return append(into, at, first) || append(into, at, second);
}
