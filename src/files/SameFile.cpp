#include "files/SameFile.h"

#include <cstdint>
#include <cstring>

#include "files/FilePath.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// What a name stands for on disk: a file, or a folder entry not made yet.
struct Identity {
    enum class Kind { unknown, file, entry };
    Kind kind = Kind::unknown;
    std::uint64_t device = 0;  // device, or volume serial number
    std::uint64_t index = 0;   // inode, or file index
    ResolvedName resolved;     // its entry() is the name of a missing file
};

#ifdef _WIN32

// The device and file number of `path`; true when it cannot be had (no such
// file, or no right to look).
[[nodiscard]] bool fileIdentity(const char* path, std::uint64_t& device, std::uint64_t& index)
{
    const HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return true;
    BY_HANDLE_FILE_INFORMATION information;
    const bool known = GetFileInformationByHandle(handle, &information) != 0;
    CloseHandle(handle);
    if (!known)
        return true;
    device = information.dwVolumeSerialNumber;
    index = std::uint64_t(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
    return false;
}

// Windows file systems do not tell letter case apart.
bool sameEntry(const char* first, const char* second)
{
    return _stricmp(first, second) == 0;
}

#else

// The device and file number of `path`; true when it cannot be had (no such
// file, or no right to look).
[[nodiscard]] bool fileIdentity(const char* path, std::uint64_t& device, std::uint64_t& index)
{
    struct stat info;
    if (stat(path, &info) != 0)
        return true;
    device = std::uint64_t(info.st_dev);
    index = std::uint64_t(info.st_ino);
    return false;
}

bool sameEntry(const char* first, const char* second)
{
    return std::strcmp(first, second) == 0;
}

#endif

void identify(const char* name, Identity& identity)
{
    int error = 0;
    if (resolveName(name, identity.resolved, error))
        return;
    if (identity.resolved.kind != ResolvedName::Kind::missing) {
        if (!fileIdentity(identity.resolved.path, identity.device, identity.index))
            identity.kind = Identity::Kind::file;
        return;
    }
    char folder[longestPathBytes];
    if (!nameInFolder(identity.resolved, ".", "", folder) && !fileIdentity(folder, identity.device, identity.index))
        identity.kind = Identity::Kind::entry;
}

}  // namespace

bool namesOneFile(const char* first, const char* second)
{
    Identity one;
    Identity other;
    identify(first, one);
    identify(second, other);
    if (one.kind == Identity::Kind::unknown || one.kind != other.kind || one.device != other.device ||
        one.index != other.index)
        return false;
    return one.kind == Identity::Kind::file || sameEntry(one.resolved.entry(), other.resolved.entry());
}

bool isStandardOutput(const char* name)
{
    std::uint64_t device = 0;
    std::uint64_t index = 0;
#ifdef _WIN32
    // A pipe cannot be named on Windows; only a disk file can be both.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == INVALID_HANDLE_VALUE || output == nullptr || GetFileType(output) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(output, &information) == 0)
        return false;
    const std::uint64_t outputDevice = information.dwVolumeSerialNumber;
    const std::uint64_t outputIndex = std::uint64_t(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
#else
    struct stat info;
    if (fstat(STDOUT_FILENO, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode)))
        return false;
    const std::uint64_t outputDevice = std::uint64_t(info.st_dev);
    const std::uint64_t outputIndex = std::uint64_t(info.st_ino);
#endif
    return !fileIdentity(name, device, index) && device == outputDevice && index == outputIndex;
}
