// Aligned, huge-page friendly allocation of pixel buffers.
#include "picture/PixelBuffer.h"

#include <cstdlib>

#if defined(__linux__)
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

}  // namespace

void PixelBuffer::FreeDeleter::operator()(std::uint8_t* bytes) const
{
#if defined(_WIN32)
    _aligned_free(bytes);
#else
    std::free(bytes);
#endif
}

bool PixelBuffer::allocate(std::size_t size)
{
    release();
    bytes_.reset(allocateAligned(size));
    if (!bytes_)
        return true;
    size_ = size;
    return false;
}

void PixelBuffer::release()
{
    bytes_.reset();
    size_ = 0;
}
