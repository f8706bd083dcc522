// Positioned reads of the source, from its file or from memory.
#include "files/SourceFile.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "files/RunFiles.h"
#include "files/WideName.h"

namespace {

// 64-bit offsets everywhere: a `long` is 32 bits on Windows.
int seekTo(std::FILE* file, std::uint64_t offset)
{
#if defined(_WIN32)
    return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET);
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET);
#endif
}

// True when the source must be read as a stream rather than where its bytes
// lie; otherwise `size` is its length. Files that call themselves empty are
// read as streams: those of /proc and /sys have contents all the same, and
// a truly empty file gives no bytes either way.
[[nodiscard]] bool readAsStream(std::FILE* file, std::uint64_t& size)
{
#if defined(_WIN32)
    struct _stat64 info;
    if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG)
        return true;
#else
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
        return true;
#endif
    if (info.st_size <= 0)
        return true;
    size = static_cast<std::uint64_t>(info.st_size);
    return false;
}

// fread, again after a signal broke in (a signal handler installed without
// SA_RESTART makes the read fail with EINTR). True when the system failed
// the read; `got` counts the bytes read before it.
[[nodiscard]] bool readFully(std::FILE* file, std::uint8_t* into, std::size_t count, std::size_t& got)
{
    got = 0;
    while (got < count) {
        errno = 0;
        got += std::fread(into + got, 1, count - got, file);
        if (!std::ferror(file))
            return false;  // the whole count, or the end of the file
        if (errno != EINTR)
            return true;
        std::clearerr(file);
    }
    return false;
}

// Reads and drops up to `count` bytes of a stream through one small block,
// never more memory; `passed` counts those it delivered, fewer only at its
// end. True when the system failed the read.
[[nodiscard]] bool passOver(std::FILE* file, std::uint64_t count, std::uint64_t& passed)
{
    passed = 0;
    std::uint8_t block[std::size_t{64} << 10];
    while (passed < count) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof block, count - passed));
        std::size_t got = 0;
        const bool failed = readFully(file, block, n, got);
        passed += got;
        if (failed)
            return true;
        if (got < n)
            break;  // the end of the stream
    }
    return false;
}

constexpr std::size_t firstStreamChunk = std::size_t{1} << 20;

}  // namespace

std::FILE* openForReading(const char* path)
{
#if defined(_WIN32)
    const WideName wide(path);
    if (wide.failed()) {
        errno = ENOENT;
        return nullptr;
    }
    return _wfopen(wide.get(), L"rb");
#else
    return std::fopen(path, "rb");
#endif
}

namespace {

}  // namespace

void SourceFile::MemoryFree::operator()(std::uint8_t* bytes) const
{
    std::free(bytes);
}

SourceFile::SourceFile(SourceFile&& other) noexcept
    : file_(std::move(other.file_)),
      memory_(std::move(other.memory_)),
      mapping_(std::move(other.mapping_)),
      size_(other.size_),
      identity_(other.identity_),
      held_(other.held_),
      inOrder_(other.inOrder_),
      position_(other.position_),
      tooLong_(other.tooLong_),
      error_(other.error_)
{
    other.size_ = 0;
    other.held_ = 0;
    other.inOrder_ = false;
    other.position_ = 0;
    other.tooLong_ = false;
    other.error_ = 0;
}

SourceFile::~SourceFile() = default;

SourceFile::OpenResult SourceFile::open(const char* path, std::uint64_t streamLimit, StreamExtent extent)
{
    errno = 0;
    std::FILE* file = openForReading(path);
    if (file == nullptr) {
        error_ = errno;
        return OpenResult::cannotOpen;
    }
    // Before a pipe is read whole and closed: no output may become it.
    runfiles::noteInput(path, file);
    return adopt(file, streamLimit, extent);
}

SourceFile::OpenResult SourceFile::adopt(std::FILE* file, std::uint64_t streamLimit, StreamExtent extent)
{
    file_.reset(file);
    memory_.reset();
    size_ = 0;
    held_ = 0;
    inOrder_ = false;
    position_ = 0;
    tooLong_ = false;
    error_ = 0;
    if (!file_)
        return OpenResult::cannotOpen;
    if (!readAsStream(file_.get(), size_)) {
        if (identityOfOpenFile(file_.get(), identity_)) {
            error_ = errno;
            return OpenResult::cannotRead;
        }
        return OpenResult::opened;
    }
    const OpenResult result = readStream(streamLimit, extent);
    if (!inOrder_)
        file_.reset();
    return result;
}

bool SourceFile::growTo(std::size_t capacity)
{
    void* grown = std::realloc(memory_.get(), capacity);
    if (grown == nullptr) {
        error_ = ENOMEM;
        return true;
    }
    memory_.release();
    memory_.reset(static_cast<std::uint8_t*>(grown));
    return false;
}

// Takes the bytes the stream delivers, growing the buffer as they come: the
// first streamHeadBytes, then as many more as `extent` finds worth holding,
// and at most one byte past the limit, which tells a stream that is too long
// from one that is exactly as long as the limit. realloc lets the system move
// large buffers without copying them.
SourceFile::OpenResult SourceFile::readStream(std::uint64_t streamLimit, StreamExtent extent)
{
    const std::uint64_t overLimit = streamLimit < SIZE_MAX ? streamLimit + 1 : SIZE_MAX;
    StreamPlan plan{overLimit, overLimit};
    std::size_t capacity = 0;
    std::size_t used = 0;
    bool ended = false;
    if (extent != nullptr) {
        const std::size_t head = static_cast<std::size_t>(std::min<std::uint64_t>(streamHeadBytes, overLimit));
        if (growTo(std::max<std::size_t>(head, 1)))
            return OpenResult::cannotRead;
        capacity = head;
        if (readFully(file_.get(), memory_.get(), head, used)) {
            error_ = errno;
            return OpenResult::cannotRead;
        }
        ended = used < head;
        if (!ended) {
            plan = extent(memory_.get(), used);
            if (plan.inOrder) {
                // The rest is read as it is asked for; its length is known
                // only once it ends.
                inOrder_ = true;
                held_ = used;
                position_ = used;
                size_ = UINT64_MAX;
                return OpenResult::opened;
            }
            plan.hold = std::max<std::uint64_t>(std::min(plan.hold, overLimit), used);
            plan.count = std::max(std::min(plan.count, overLimit), plan.hold);
        }
    }
    const std::size_t largest = static_cast<std::size_t>(plan.hold);
    while (!ended && used < largest) {
        if (used == capacity) {
            const std::size_t larger =
                capacity < firstStreamChunk ? std::min(firstStreamChunk, largest)
                                            : (capacity > largest / 2 ? largest : capacity * 2);
            if (growTo(larger))
                return OpenResult::cannotRead;
            capacity = larger;
        }
        std::size_t got = 0;
        const bool failed = readFully(file_.get(), memory_.get() + used, capacity - used, got);
        used += got;
        if (failed) {
            error_ = errno;
            return OpenResult::cannotRead;
        }
        ended = used < capacity;
    }
    held_ = used;
    std::uint64_t counted = used;
    // Bytes only counted are not held.
    if (!ended && counted < plan.count) {
        std::uint64_t passed = 0;
        const bool failed = passOver(file_.get(), plan.count - counted, passed);
        counted += passed;
        if (failed) {
            error_ = errno;
            return OpenResult::cannotRead;
        }
    }
    size_ = counted;
    if (counted == overLimit) {
        tooLong_ = true;
        return OpenResult::streamTooLong;
    }
    return OpenResult::opened;
}

bool SourceFile::readInOrder(std::uint64_t offset, std::uint8_t* into, std::size_t count, std::size_t& got)
{
    if (offset < held_) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, held_ - offset));
        std::memcpy(into, memory_.get() + offset, n);
        got = n;
        offset += n;
        into += n;
        count -= n;
    }
    if (count == 0 || position_ == size_)
        return false;
    if (offset < position_) {
        error_ = ESPIPE;  // already given, and not held
        return true;
    }
    if (position_ < offset) {
        const std::uint64_t wanted = offset - position_;
        std::uint64_t passed = 0;
        const bool failed = passOver(file_.get(), wanted, passed);
        position_ += passed;
        if (failed) {
            error_ = errno;
            return true;
        }
        if (passed < wanted) {
            size_ = position_;
            return false;
        }
    }
    std::size_t read = 0;
    const bool failed = readFully(file_.get(), into, count, read);
    position_ += read;
    got += read;
    if (failed) {
        error_ = errno;
        return true;
    }
    if (read < count)
        size_ = position_;
    return false;
}

bool SourceFile::checkUnchanged() const
{
    // A stream, held or read in order, cannot be cut under the reader.
    if (!file_ || inOrder_)
        return false;
    std::uint64_t size = 0;
    FileIdentity identity;
    return readAsStream(file_.get(), size) || size != size_ || identityOfOpenFile(file_.get(), identity) ||
           identity != identity_;
}

bool SourceFile::readAt(std::uint64_t offset, void* into, std::size_t count, std::size_t& got)
{
    got = 0;
    if (inOrder_)
        return readInOrder(offset, static_cast<std::uint8_t*>(into), count, got);
    if (offset >= size_ || count == 0)
        return false;
    const std::uint64_t available = size_ - offset;
    std::size_t wanted = available < count ? static_cast<std::size_t>(available) : count;
    if (memory_) {
        if (offset >= held_)
            return false;
        wanted = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, held_ - offset));
        std::memcpy(into, memory_.get() + offset, wanted);
        got = wanted;
        return false;
    }
    if (!file_)
        return false;  // nothing was opened
    errno = 0;
    if (seekTo(file_.get(), offset) != 0) {
        error_ = errno;
        return true;
    }
    if (readFully(file_.get(), static_cast<std::uint8_t*>(into), wanted, got)) {
        error_ = errno;
        std::clearerr(file_.get());
        return true;
    }
    // A file that shrank since it was opened simply ends sooner; the reader
    // that counted on those bytes says so.
    return false;
}
