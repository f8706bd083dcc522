// Aligned, huge-page friendly allocation of pixel buffers, and zeroed ones
// that cost only what is written.
#include "picture/PixelBuffer.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t hugePageSize = std::size_t{2} << 20;
constexpr std::size_t smallAlignment = 64;

std::uint8_t* allocateAligned(std::size_t size)
{
    // Never ask for 0 bytes, so that data() always points somewhere valid.
    const std::size_t alignment = size >= hugePageSize ? hugePageSize : smallAlignment;
    if (size > SIZE_MAX - alignment)
        return nullptr;
    const std::size_t rounded = (size + alignment) / alignment * alignment;
#if defined(_WIN32)
    void* bytes = _aligned_malloc(rounded, alignment);
#else
    void* bytes = std::aligned_alloc(alignment, rounded);
#endif
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes != nullptr && alignment == hugePageSize)
        madvise(bytes, rounded, MADV_HUGEPAGE);  // advice only: failure is harmless
#endif
    return static_cast<std::uint8_t*>(bytes);
}

void freeAligned(std::uint8_t* bytes)
{
#if defined(_WIN32)
    _aligned_free(bytes);
#else
    std::free(bytes);
#endif
}

// Fresh pages of the system's, zero until written and held only once they
// are: nothing is cleared here.
std::uint8_t* mapZeroed(std::size_t size)
{
#if defined(_WIN32)
    return static_cast<std::uint8_t*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
#else
    void* bytes = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (bytes == MAP_FAILED)
        return nullptr;
#if defined(__linux__) && defined(MADV_NOHUGEPAGE)
    // A huge page would be held whole for the one pixel painted in it.
    madvise(bytes, size, MADV_NOHUGEPAGE);  // advice only
#endif
    return static_cast<std::uint8_t*>(bytes);
#endif
}

void unmap(std::uint8_t* bytes, std::size_t size)
{
#if defined(_WIN32)
    (void)size;
    VirtualFree(bytes, 0, MEM_RELEASE);
#else
    munmap(bytes, size);
#endif
}

}  // namespace

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      origin_(std::exchange(other.origin_, Origin::none))
{
}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept
{
    if (this != &other) {
        release();
        bytes_ = std::exchange(other.bytes_, nullptr);
        size_ = std::exchange(other.size_, 0);
        origin_ = std::exchange(other.origin_, Origin::none);
    }
    return *this;
}

bool PixelBuffer::allocate(std::size_t size)
{
    release();
    bytes_ = allocateAligned(size);
    if (bytes_ == nullptr)
        return true;
    origin_ = Origin::aligned;
    size_ = size;
    return false;
}

bool PixelBuffer::allocateZeroed(std::size_t size)
{
    // Small buffers are cleared as they are: a page or two either way.
    if (size < hugePageSize) {
        if (allocate(size))
            return true;
        std::memset(bytes_, 0, size);
        return false;
    }
    release();
    bytes_ = mapZeroed(size);
    if (bytes_ == nullptr)
        return true;
    origin_ = Origin::mapped;
    size_ = size;
    return false;
}

void PixelBuffer::release()
{
    switch (origin_) {
    case Origin::none:
        break;
    case Origin::aligned:
        freeAligned(bytes_);
        break;
    case Origin::mapped:
        unmap(bytes_, size_);
        break;
    }
    bytes_ = nullptr;
    size_ = 0;
    origin_ = Origin::none;
}
