#include "files/SameFile.h"

#include <cstring>

#include "files/FileIdentity.h"
#include "files/FilePath.h"
#include "files/FolderCase.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// What a name stands for on disk: the file it leads to, if there is one,
// and the folder entry it is, so that names of files not made yet can be
// told apart too.
struct Identity {
    bool resolved = false;
    bool exists = false;
    FileIdentity file;
    bool folderKnown = false;
    FileIdentity folder;
    char folderName[longestPathBytes] = {};
    ResolvedName name;  // its entry() is the entry's name in its folder
};

void identify(const char* name, Identity& identity)
{
    int error = 0;
    if (resolveName(name, identity.name, error))
        return;
    identity.resolved = true;
    identity.exists = identity.name.kind != ResolvedName::Kind::missing &&
                      !identityOfName(identity.name.path, identity.file);
    identity.folderKnown = !nameInFolder(identity.name, ".", "", identity.folderName) &&
                           !identityOfName(identity.folderName, identity.folder);
}

// Two names in one folder, neither of them the other's file: one entry all
// the same when the folder takes their spellings for one name.
bool oneEntry(const Identity& one, const Identity& other)
{
    const char* first = one.name.entry();
    const char* second = other.name.entry();
    if (one.exists != other.exists)
        return false;  // the system found one spelling and not the other
    if (!one.exists && std::strcmp(first, second) == 0)
        return true;
    if (!entriesMatchFolded(first, second))
        return false;
    if (one.exists)
        return listedAsOneEntry(one.folderName, first, second);
    return folderFoldsCase(one.folderName);
}

}  // namespace

bool namesOneFile(const char* first, const char* second)
{
    Identity one;
    Identity other;
    identify(first, one);
    identify(second, other);
    if (!one.resolved || !other.resolved)
        return false;
    if (one.exists && other.exists && one.file == other.file)
        return true;
    if (!one.folderKnown || !other.folderKnown || one.folder != other.folder)
        return false;
    return oneEntry(one, other);
}

bool isStandardOutput(const char* name)
{
#ifdef _WIN32
    // A pipe cannot be named on Windows; only a disk file can be both.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == INVALID_HANDLE_VALUE || output == nullptr || GetFileType(output) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(output, &information) == 0)
        return false;
    FileIdentity outputIdentity;
    outputIdentity.device = information.dwVolumeSerialNumber;
    outputIdentity.index = std::uint64_t(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
#else
    struct stat info;
    if (fstat(STDOUT_FILENO, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode)))
        return false;
    FileIdentity outputIdentity;
    outputIdentity.device = std::uint64_t(info.st_dev);
    outputIdentity.index = std::uint64_t(info.st_ino);
#endif
    FileIdentity named;
    return !identityOfName(name, named) && named == outputIdentity;
}
