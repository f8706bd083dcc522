/*
 * Asks the system for the two numbers that tell one file from another, by name or through an open
 * stream. On Windows both routes end in one helper that works on a handle; elsewhere stat and
 * fstat supply the pair. The identity is written only on success, so test the result before
 * comparing.
 */
#include "files/FileIdentity.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32

namespace {

[[nodiscard]] bool identityOfHandle(HANDLE handle, FileIdentity& identity)
{
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(handle, &information) == 0)
        return true;
    identity.device = information.dwVolumeSerialNumber;
    // Widened before the shift, which would be undefined on 32 bits: high 1 and low 2 give
    // 0x100000002.
    identity.index = std::uint64_t(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
    return false;
}

}  // namespace

bool identityOfName(const char* path, FileIdentity& identity)
{
    // Opened without any access, a name tells what it is without being touched.
    const HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return true;
    const bool unknown = identityOfHandle(handle, identity);
    CloseHandle(handle);
    return unknown;
}

bool identityOfOpenFile(std::FILE* file, FileIdentity& identity)
{
    const intptr_t handle = _get_osfhandle(_fileno(file));
    if (handle == -1)
        return true;
    // The handle still belongs to the stream, so it is not closed here.
    return identityOfHandle(reinterpret_cast<HANDLE>(handle), identity);
}

#else

bool identityOfName(const char* path, FileIdentity& identity)
{
    struct stat info;
    // stat follows links, so a dangling one fails here.
    if (stat(path, &info) != 0)
        return true;
    identity.device = std::uint64_t(info.st_dev);
    identity.index = std::uint64_t(info.st_ino);
    return false;
}

bool identityOfOpenFile(std::FILE* file, FileIdentity& identity)
{
    struct stat info;
    if (fstat(fileno(file), &info) != 0)
        return true;
    identity.device = std::uint64_t(info.st_dev);
    identity.index = std::uint64_t(info.st_ino);
    return false;
}

#endif
