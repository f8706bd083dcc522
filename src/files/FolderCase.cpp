#include "files/FolderCase.h"

#include <cstddef>
#include <cstring>

#include "files/FilePath.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#endif

namespace {

[[maybe_unused]] char otherCase(char c)
{
    if (c >= 'a' && c <= 'z')
        return char(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z')
        return char(c - 'A' + 'a');
    return c;
}

[[maybe_unused]] char lowerCase(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

}  // namespace

#ifdef _WIN32

namespace {

// The length of `name` once its trailing dots and spaces are dropped, as
// the system drops them when it looks a name up.
std::size_t lengthAsLookedUp(const char* name)
{
    std::size_t length = std::strlen(name);
    while (length > 0 && (name[length - 1] == '.' || name[length - 1] == ' '))
        --length;
    return length;
}

}  // namespace

bool folderFoldsCase(const char* /*folder*/)
{
    return true;
}

bool entriesMatchFolded(const char* first, const char* second)
{
    const std::size_t firstLength = lengthAsLookedUp(first);
    const std::size_t secondLength = lengthAsLookedUp(second);
    // Names are in the ANSI code page; the system compares them as UTF-16,
    // letter case folded by its own table.
    wchar_t wideFirst[longestPathBytes];
    wchar_t wideSecond[longestPathBytes];
    const int firstWide = firstLength == 0 ? 0
                                           : MultiByteToWideChar(CP_ACP, 0, first, int(firstLength), wideFirst,
                                                                 int(longestPathBytes));
    const int secondWide = secondLength == 0 ? 0
                                             : MultiByteToWideChar(CP_ACP, 0, second, int(secondLength), wideSecond,
                                                                   int(longestPathBytes));
    if ((firstLength > 0 && firstWide == 0) || (secondLength > 0 && secondWide == 0)) {
        if (firstLength != secondLength)
            return false;
        for (std::size_t i = 0; i < firstLength; ++i)
            if (lowerCase(first[i]) != lowerCase(second[i]))
                return false;
        return true;
    }
    return CompareStringOrdinal(wideFirst, firstWide, wideSecond, secondWide, TRUE) == CSTR_EQUAL;
}

bool listedAsOneEntry(const char* /*folder*/, const char* /*first*/, const char* /*second*/)
{
    // Windows gives one entry one file index, whatever spelling opened it.
    return false;
}

#else

namespace {

// Reads the folder's entries, calling visit(name) for each until it returns
// true; true when the folder cannot be listed.
template <typename Visit>
[[nodiscard]] bool listFolder(const char* folder, Visit visit)
{
    DIR* listing = opendir(folder);
    if (listing == nullptr)
        return true;
    for (const dirent* entry; (entry = readdir(listing)) != nullptr;) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (visit(entry->d_name))
            break;
    }
    closedir(listing);
    return false;
}

bool isListed(const char* folder, const char* name)
{
    bool listed = false;
    if (listFolder(folder, [&](const char* entry) { return listed = std::strcmp(entry, name) == 0; }))
        return false;
    return listed;
}

#ifdef __linux__

// Ask the file system: ext4's (and f2fs's) casefold attribute on the folder,
// or a mount of a kind whose names ignore case.
bool fileSystemSaysItFolds(const char* folder)
{
#ifndef FS_CASEFOLD_FL
    constexpr int FS_CASEFOLD_FL = 0x40000000;
#endif
    const int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return false;
    bool folds = false;
    int flags = 0;
    if (ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 && (unsigned(flags) & unsigned(FS_CASEFOLD_FL)) != 0)
        folds = true;
    struct statfs mount;
    if (!folds && fstatfs(descriptor, &mount) == 0) {
        switch (static_cast<unsigned long>(mount.f_type) & 0xFFFFFFFFul) {
        case 0x4D44ul:      // FAT (vfat, msdos)
        case 0x2011BAB0ul:  // exFAT
        case 0x5346544Eul:  // NTFS (the old driver)
        case 0x7366746Eul:  // NTFS (ntfs3)
        case 0xFF534D42ul:  // CIFS
        case 0xFE534D42ul:  // SMB2
        case 0x517Bul:      // SMB
            folds = true;
            break;
        default:
            break;
        }
    }
    close(descriptor);
    return folds;
}

#elif defined(__APPLE__)

bool fileSystemSaysItFolds(const char* folder)
{
    return pathconf(folder, _PC_CASE_SENSITIVE) == 0;
}

#else

bool fileSystemSaysItFolds(const char* /*folder*/)
{
    return false;
}

#endif

}  // namespace

bool folderFoldsCase(const char* folder)
{
    if (fileSystemSaysItFolds(folder))
        return true;
    // A FUSE mount, for one, says nothing of its names. An entry with a
    // letter in it, looked up under its other case, answers: found, though
    // the folder does not list that spelling, means the case was folded.
    char probe[longestPathBytes];
    bool found = false;
    const std::size_t folderLength = std::strlen(folder);
    if (folderLength + 2 >= longestPathBytes)
        return false;
    std::memcpy(probe, folder, folderLength);
    probe[folderLength] = '/';
    if (listFolder(folder, [&](const char* entry) {
            const std::size_t length = std::strlen(entry);
            bool hasLetter = false;
            for (std::size_t i = 0; i < length; ++i)
                hasLetter = hasLetter || otherCase(entry[i]) != entry[i];
            if (!hasLetter || folderLength + 1 + length >= longestPathBytes)
                return false;
            for (std::size_t i = 0; i < length; ++i)
                probe[folderLength + 1 + i] = otherCase(entry[i]);
            probe[folderLength + 1 + length] = '\0';
            found = true;
            return true;
        }))
        return false;
    if (!found)
        return false;
    struct stat info;
    return lstat(probe, &info) == 0 && !isListed(folder, probe + folderLength + 1);
}

bool entriesMatchFolded(const char* first, const char* second)
{
    for (; *first != '\0' && *second != '\0'; ++first, ++second)
        if (lowerCase(*first) != lowerCase(*second))
            return false;
    return *first == *second;
}

bool listedAsOneEntry(const char* folder, const char* first, const char* second)
{
    bool firstListed = false;
    bool secondListed = false;
    if (listFolder(folder, [&](const char* entry) {
            firstListed = firstListed || std::strcmp(entry, first) == 0;
            secondListed = secondListed || std::strcmp(entry, second) == 0;
            return firstListed && secondListed;
        }))
        return false;
    return !(firstListed && secondListed);
}

#endif
