#include "files/TargetFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

#include "files/PendingTemporaries.h"
#include "files/RunFiles.h"

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#ifdef __linux__
#include <cstdio>
#endif

namespace {

// The temporary file sits beside the target under the target's own name and
// this mark, so that whoever lists the folder while it is written sees what
// it is. A long target name is cut so that the mark still fits an entry.
constexpr char temporaryMark[] = ".part-";
constexpr std::size_t randomLetters = 6;
constexpr std::size_t longestKeptEntry = 200;
constexpr int mostAttempts = 100;

struct Suffix {
    char text[sizeof temporaryMark + randomLetters];
};

// splitmix64: every attempt gets other letters; creating the file
// exclusively settles the rare name that is taken all the same.
std::uint64_t nextRandom(std::uint64_t& state)
{
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t mixed = state;
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ull;
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
    return mixed ^ (mixed >> 31);
}

std::uint64_t freshSeed(const void* object)
{
#ifdef _WIN32
    const std::uint64_t process = std::uint64_t(_getpid());
#else
    const std::uint64_t process = std::uint64_t(getpid());
#endif
    return std::uint64_t(std::time(nullptr)) * 1000003u ^ std::uint64_t(std::clock()) ^ process << 32 ^
           std::uint64_t(reinterpret_cast<std::uintptr_t>(object));
}

Suffix nextSuffix(std::uint64_t& state)
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    Suffix suffix;
    std::memcpy(suffix.text, temporaryMark, sizeof temporaryMark - 1);
    std::uint64_t bits = nextRandom(state);
    for (std::size_t i = 0; i < randomLetters; ++i, bits /= sizeof letters - 1)
        suffix.text[sizeof temporaryMark - 1 + i] = letters[bits % (sizeof letters - 1)];
    suffix.text[sizeof suffix.text - 1] = '\0';
    return suffix;
}

#ifdef _WIN32

int errnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EIO;
    }
}

[[nodiscard]] bool folderIsMissing(const char* probe, int& error)
{
    const DWORD attributes = GetFileAttributesA(probe);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        error = errnoOf(GetLastError());
        return true;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        error = ENOTDIR;
        return true;
    }
    return false;
}

[[nodiscard]] bool cannotWrite(const char* path, int& error)
{
    if (_access(path, 2) == 0)
        return false;
    error = errno;
    return true;
}

[[nodiscard]] bool cannotOpenForWriting(const char* path, int& error)
{
    return cannotWrite(path, error);
}

// Windows folders say nothing of who may add to them short of their access
// lists; a read-only attribute on a folder means nothing there either.
[[nodiscard]] bool cannotCreateIn(const char* /*folder*/, int& /*error*/)
{
    return false;
}

#else

[[nodiscard]] bool folderIsMissing(const char* probe, int& error)
{
    struct stat info;
    if (stat(probe, &info) != 0) {
        error = errno;
        return true;
    }
    if (!S_ISDIR(info.st_mode)) {
        error = ENOTDIR;
        return true;
    }
    return false;
}

// Opening for writing, without truncating, is the test the old in-place
// write made: a file the user may not write is not replaced behind its
// permissions' back.
[[nodiscard]] bool cannotWrite(const char* path, int& error)
{
    const int probe = ::open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) {
        error = errno;
        return true;
    }
    ::close(probe);
    return false;
}

// A device or a FIFO, asked about without opening it: a FIFO that nobody
// reads yet would hold the run up.
[[nodiscard]] bool cannotOpenForWriting(const char* path, int& error)
{
    if (access(path, W_OK) == 0)
        return false;
    error = errno;
    return true;
}

[[nodiscard]] bool cannotCreateIn(const char* folder, int& error)
{
    if (access(folder, W_OK | X_OK) == 0)
        return false;
    error = errno;
    return true;
}

// The new file takes the owner and permissions of the one it replaces, as
// far as the system lets it.
void takeOverPermissions(int descriptor, const char* replaced)
{
    struct stat info;
    if (stat(replaced, &info) != 0)
        return;
    if ((info.st_uid != geteuid() || info.st_gid != getegid()) && fchown(descriptor, info.st_uid, info.st_gid) != 0) {
        // Not allowed to give the file away: it stays ours, as a new file would.
    }
    fchmod(descriptor, info.st_mode & 07777);
}

#endif

}  // namespace

// What opening `name` would take, decided from the file system alone.
// True when it cannot be opened, with the reason in `error`.
[[nodiscard]] bool TargetFile::examine(const char* name, ResolvedName& target, int& error)
{
    if (resolveName(name, target, error))
        return true;
    if (target.throughPlantedLink) {
        // What the kernel would say, were it asked to follow the link.
        error = EACCES;
        return true;
    }
    switch (target.kind) {
    case ResolvedName::Kind::folder:
        error = EISDIR;
        return true;
    case ResolvedName::Kind::other:
        return false;
    case ResolvedName::Kind::regularFile:
        return cannotWrite(target.path, error);
    case ResolvedName::Kind::missing:
        break;
    }
    // "name/" asks for a folder.
    if (*target.entry() == '\0') {
        error = EISDIR;
        return true;
    }
    char folder[longestPathBytes];
    if (nameInFolder(target, ".", "", folder)) {
        error = ENAMETOOLONG;
        return true;
    }
    return folderIsMissing(folder, error);
}

bool TargetFile::open(const char* name, Mode mode, int& error)
{
    discard();
    name_ = name;
    clash_ = nullptr;
    if (examine(name, target_, error))
        return true;
    if (target_.kind == ResolvedName::Kind::other) {
        // A device, a FIFO, a descriptor's own name: there is nothing to
        // put in its place.
        errno = 0;
        file_ = std::fopen(name, mode == Mode::text ? "w" : "wb");
        if (file_ == nullptr) {
            error = errno != 0 ? errno : EIO;
            return true;
        }
        direct_ = true;
        return false;
    }
    replacesFile_ = target_.kind == ResolvedName::Kind::regularFile;
    return openTemporary(mode, error);
}

bool targetCannotBeMade(const char* name, int& error)
{
    ResolvedName target;
    if (TargetFile::examine(name, target, error))
        return true;
    char folder[longestPathBytes];
    switch (target.kind) {
    case ResolvedName::Kind::other:
        return cannotOpenForWriting(target.path, error);
    case ResolvedName::Kind::missing:
        // The temporary file is made in the target's folder.
        if (nameInFolder(target, ".", "", folder)) {
            error = ENAMETOOLONG;
            return true;
        }
        return cannotCreateIn(folder, error);
    case ResolvedName::Kind::regularFile:
        // Replaced by a temporary file made in its folder.
        if (nameInFolder(target, ".", "", folder)) {
            error = ENAMETOOLONG;
            return true;
        }
        return cannotCreateIn(folder, error);
    case ResolvedName::Kind::folder:
        break;
    }
    error = EISDIR;
    return true;
}

bool leadsThroughPlantedLink(const char* name)
{
    ResolvedName target;
    int error = 0;
    return !resolveName(name, target, error) && target.throughPlantedLink;
}

// The temporary name for this attempt, beside the target; true when it does
// not fit.
bool TargetFile::nameTemporary(std::uint64_t& state)
{
    char entry[longestKeptEntry + 1];
    std::strncpy(entry, target_.entry(), longestKeptEntry);
    entry[longestKeptEntry] = '\0';
    const Suffix suffix = nextSuffix(state);
    return nameInFolder(target_, entry, suffix.text, temporary_);
}

bool TargetFile::openTemporary(Mode mode, int& error)
{
    pending::watchSignals();
#ifdef __linux__
    if (!openUnnamed(mode))
        return false;
#endif
    std::uint64_t state = freshSeed(this);
    for (int attempt = 0; attempt < mostAttempts; ++attempt) {
        if (nameTemporary(state)) {
            error = ENAMETOOLONG;
            return true;
        }
        int failure = 0;
        {
            const pending::SignalHold hold;
#ifdef _WIN32
            // Shared for deletion, so that the signal handler can remove it
            // while it is open.
            const HANDLE handle = CreateFileA(temporary_, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle == INVALID_HANDLE_VALUE) {
                failure = errnoOf(GetLastError());
            } else if ((slot_ = pending::add(temporary_)) < 0) {
                CloseHandle(handle);
                DeleteFileA(temporary_);
                failure = EMFILE;
            } else {
                const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle),
                                                       _O_WRONLY | (mode == Mode::text ? _O_TEXT : _O_BINARY));
                if (descriptor < 0) {
                    CloseHandle(handle);
                } else if ((file_ = _fdopen(descriptor, mode == Mode::text ? "w" : "wb")) == nullptr) {
                    _close(descriptor);
                }
            }
#else
            const int descriptor = ::open(temporary_, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
            if (descriptor < 0) {
                failure = errno;
            } else if ((slot_ = pending::add(temporary_)) < 0) {
                ::close(descriptor);
                unlink(temporary_);
                failure = EMFILE;
            } else {
                if (replacesFile_)
                    takeOverPermissions(descriptor, target_.path);
                if ((file_ = fdopen(descriptor, mode == Mode::text ? "w" : "wb")) == nullptr)
                    ::close(descriptor);
            }
#endif
        }
        if (failure == EEXIST)
            continue;
        if (failure != 0) {
            error = failure;
            return true;
        }
        if (file_ == nullptr) {
            error = ENOMEM;
            removeTemporary();
            return true;
        }
        return false;
    }
    error = EEXIST;
    return true;
}

#ifdef __linux__

namespace {

// The name under which the kernel shows an open descriptor of this process:
// linked to a name, it gives an unnamed file one.
void descriptorName(int descriptor, char (&into)[32])
{
    std::snprintf(into, sizeof into, "/proc/self/fd/%d", descriptor);
}

}  // namespace

// An unnamed file in the target's folder (O_TMPFILE): nothing to remove
// when the run ends, however it ends, until it is named at the very end.
// True when the file system cannot make one, or it could not be named then;
// the caller makes a named temporary file instead.
bool TargetFile::openUnnamed(Mode mode)
{
    char folder[longestPathBytes];
    if (nameInFolder(target_, ".", "", folder))
        return true;
    const int descriptor = ::open(folder, O_TMPFILE | O_WRONLY | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return true;
    char self[32];
    descriptorName(descriptor, self);
    if (access(self, F_OK) != 0) {
        // No /proc to name it through.
        ::close(descriptor);
        return true;
    }
    if (replacesFile_)
        takeOverPermissions(descriptor, target_.path);
    file_ = fdopen(descriptor, mode == Mode::text ? "w" : "wb");
    if (file_ == nullptr) {
        ::close(descriptor);
        return true;
    }
    unnamed_ = true;
    return false;
}

// Gives the unnamed file a temporary name beside the target and enters it
// in the table of pending files, with the ending signals held. The errno of
// the failure, 0 when it worked.
int TargetFile::nameUnnamed(int descriptor)
{
    char self[32];
    descriptorName(descriptor, self);
    std::uint64_t state = freshSeed(this);
    for (int attempt = 0; attempt < mostAttempts; ++attempt) {
        if (nameTemporary(state))
            return ENAMETOOLONG;
        if (linkat(AT_FDCWD, self, AT_FDCWD, temporary_, AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        if ((slot_ = pending::add(temporary_)) < 0) {
            unlink(temporary_);
            return EMFILE;
        }
        return 0;
    }
    return EEXIST;
}

bool TargetFile::finishUnnamed(int& error)
{
    // Closed the way a named file is, so that a write the system reports
    // only at close fails here too; a second descriptor keeps the file.
    const int kept = dup(fileno(file_));
    errno = 0;
    const bool closeFailed = std::fclose(file_) != 0;
    const int closeError = errno != 0 ? errno : EIO;
    file_ = nullptr;
    unnamed_ = false;
    if (kept < 0 || closeFailed) {
        error = kept < 0 ? errno : closeError;
        if (kept >= 0)
            ::close(kept);
        return true;
    }
    if (refuseClash()) {
        ::close(kept);
        error = EEXIST;
        return true;
    }
    int failure = 0;
    {
        const pending::SignalHold hold;
        failure = nameUnnamed(kept);
        if (failure == 0) {
            if (std::rename(temporary_, target_.path) != 0) {
                failure = errno;
                unlink(temporary_);
            }
            pending::release(slot_);
            slot_ = -1;
        }
    }
    ::close(kept);
    replacesFile_ = false;
    if (failure != 0) {
        error = failure;
        return true;
    }
    runfiles::notePlaced(name_, target_.path);
    return false;
}

#endif

bool TargetFile::refuseClash()
{
    clash_ = runfiles::earlierFileAt(name_, target_);
    return clash_ != nullptr;
}

bool TargetFile::finish(int& error)
{
    if (file_ == nullptr) {
        error = EBADF;
        return true;
    }
#ifdef __linux__
    if (unnamed_)
        return finishUnnamed(error);
#endif
    errno = 0;
    const bool closeFailed = std::fclose(file_) != 0;
    const int closeError = errno != 0 ? errno : EIO;
    file_ = nullptr;
    if (direct_) {
        direct_ = false;
        if (closeFailed)
            error = closeError;
        return closeFailed;
    }
    if (closeFailed) {
        error = closeError;
        removeTemporary();
        return true;
    }
    if (refuseClash()) {
        removeTemporary();
        error = EEXIST;
        return true;
    }
    int renameError = 0;
    {
        const pending::SignalHold hold;
#ifdef _WIN32
        // rename() does not replace an existing file there.
        if (!MoveFileExA(temporary_, target_.path, MOVEFILE_REPLACE_EXISTING)) {
            renameError = errnoOf(GetLastError());
            DeleteFileA(temporary_);
        }
#else
        if (std::rename(temporary_, target_.path) != 0) {
            renameError = errno;
            unlink(temporary_);
        }
#endif
        pending::release(slot_);
        slot_ = -1;
    }
    replacesFile_ = false;
    if (renameError != 0) {
        error = renameError;
        return true;
    }
    runfiles::notePlaced(name_, target_.path);
    return false;
}

void TargetFile::discard()
{
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (slot_ >= 0)
        removeTemporary();
    direct_ = false;
    unnamed_ = false;
    replacesFile_ = false;
}

void TargetFile::removeTemporary()
{
    const pending::SignalHold hold;
#ifdef _WIN32
    DeleteFileA(temporary_);
#else
    unlink(temporary_);
#endif
    pending::release(slot_);
    slot_ = -1;
}
