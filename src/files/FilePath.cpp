#include "files/FilePath.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <cwchar>

#include <windows.h>
#include <winioctl.h>

#include "files/WideName.h"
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

namespace {

// A symbolic link's reparse data, as the system documents it.
struct SymbolicLinkData {
    ULONG tag;
    USHORT dataLength;
    USHORT reserved;
    USHORT substituteNameOffset;
    USHORT substituteNameLength;
    USHORT printNameOffset;
    USHORT printNameLength;
    ULONG flags;
    // The names follow, as UTF-16.
};
constexpr ULONG relativeLink = 1;  // SYMLINK_FLAG_RELATIVE

ResolvedName::Kind kindOfHandle(HANDLE handle)
{
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return ResolvedName::Kind::other;
    BY_HANDLE_FILE_INFORMATION information;
    const bool known = GetFileInformationByHandle(handle, &information) != 0;
    return known && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ResolvedName::Kind::folder
                                                                                  : ResolvedName::Kind::regularFile;
}

// Whether the entry `name` is itself a symbolic link (not what it leads to).
bool isSymbolicLink(const wchar_t* name)
{
    const HANDLE entry = CreateFileW(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (entry == INVALID_HANDLE_VALUE)
        return false;
    FILE_ATTRIBUTE_TAG_INFO tag;
    const bool link = GetFileType(entry) == FILE_TYPE_DISK &&
                      GetFileInformationByHandleEx(entry, FileAttributeTagInfo, &tag, sizeof tag) &&
                      (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                      tag.ReparseTag == IO_REPARSE_TAG_SYMLINK;
    CloseHandle(entry);
    return link;
}

// The name the system gives the file `handle` is open on, without the
// "\\?\" that marks it as one the system takes as it stands: the names made
// from it ("FOLDER\.") are to be read the usual way. True when it cannot be
// had or does not fit.
[[nodiscard]] bool finalNameOf(HANDLE handle, char (&into)[longestPathBytes])
{
    char16_t wide[longestPathBytes];
    const DWORD length = GetFinalPathNameByHandleW(handle, reinterpret_cast<wchar_t*>(wide), DWORD(longestPathBytes),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= longestPathBytes)
        return true;
    const wchar_t* name = reinterpret_cast<const wchar_t*>(wide);
    if (std::wcsncmp(name, L"\\\\?\\UNC\\", 8) == 0) {
        // "\\?\UNC\server\share" is "\\server\share".
        wide[6] = u'\\';
        name += 6;
    } else if (std::wcsncmp(name, L"\\\\?\\", 4) == 0) {
        name += 4;
    }
    return utf8NameOf(name, into);
}

// The text of the symbolic link `link`, which `at` names, as a name: a
// relative one is read from the link's own folder. True when it cannot be
// read.
[[nodiscard]] bool linkText(const wchar_t* link, const ResolvedName& at, char (&into)[longestPathBytes])
{
    const HANDLE entry = CreateFileW(link, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (entry == INVALID_HANDLE_VALUE)
        return true;
    // MAXIMUM_REPARSE_DATA_BUFFER_SIZE, aligned for the fields.
    alignas(ULONG) unsigned char data[16 * 1024];
    DWORD got = 0;
    const bool read = DeviceIoControl(entry, FSCTL_GET_REPARSE_POINT, nullptr, 0, data, sizeof data, &got, nullptr);
    CloseHandle(entry);
    SymbolicLinkData header;
    if (!read || got < sizeof header)
        return true;
    std::memcpy(&header, data, sizeof header);
    if (header.tag != IO_REPARSE_TAG_SYMLINK)
        return true;
    // The name meant for people, or failing that the system's own, whose
    // "\??\" marks a name taken as it stands.
    std::size_t offset = header.printNameOffset;
    std::size_t bytes = header.printNameLength;
    bool systemName = false;
    if (bytes == 0) {
        offset = header.substituteNameOffset;
        bytes = header.substituteNameLength;
        systemName = true;
    }
    const std::size_t units = bytes / sizeof(char16_t);
    if (units == 0 || units >= longestPathBytes || sizeof header + offset + bytes > got)
        return true;
    char16_t text[longestPathBytes];
    std::memcpy(text, data + sizeof header + offset, units * sizeof(char16_t));
    text[units] = u'\0';
    const wchar_t* name = reinterpret_cast<const wchar_t*>(text);
    if (systemName && std::wcsncmp(name, L"\\??\\", 4) == 0)
        name += 4;
    char target[longestPathBytes];
    if (utf8NameOf(name, target))
        return true;
    if ((header.flags & relativeLink) == 0) {
        std::size_t length = 0;
        return append(into, length, target);
    }
    return nameInFolder(at, target, "", into);
}

}  // namespace

// Links are followed to the file they lead to, since replacing a link on
// Windows replaces the link itself: the temporary file is made beside that
// file and replaces it, and the link stays. Only the name's last part needs
// this: the system follows the links of the folders on the way. Opened
// without any access, a name tells what it is without being touched: a disk
// file or folder, or a device such as NUL or CON.
bool resolveName(const char* name, ResolvedName& resolved, int& error)
{
    // As many links as the system itself follows before it gives up.
    constexpr int mostLinks = 63;
    if (takeName(name, resolved, error))
        return true;
    for (int links = 0; links <= mostLinks; ++links) {
        resolved.entryStart = entryStartOf(resolved.path);
        const WideName wide(resolved.path);
        if (wide.failed()) {
            error = EINVAL;
            return true;
        }
        const bool link = isSymbolicLink(wide.get());
        const HANDLE handle = CreateFileW(wide.get(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            resolved.kind = kindOfHandle(handle);
            char final[longestPathBytes];
            const bool named = link && resolved.kind == ResolvedName::Kind::regularFile && !finalNameOf(handle, final);
            CloseHandle(handle);
            if (named) {
                std::size_t length = 0;
                if (append(resolved.path, length, final)) {
                    error = ENAMETOOLONG;
                    return true;
                }
                resolved.entryStart = entryStartOf(resolved.path);
            }
            return false;
        }
        if (!link) {
            resolved.kind = ResolvedName::Kind::missing;
            return false;
        }
        // A link to a file not made yet leads to that file, by its text.
        char next[longestPathBytes];
        if (linkText(wide.get(), resolved, next)) {
            resolved.kind = ResolvedName::Kind::missing;
            return false;
        }
        std::size_t length = 0;
        if (append(resolved.path, length, next)) {
            error = ENAMETOOLONG;
            return true;
        }
    }
    error = ELOOP;
    return true;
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
