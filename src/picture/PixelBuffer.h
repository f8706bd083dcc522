// The owned byte buffer that holds a picture's pixels.
#pragma once

#include <cstddef>
#include <cstdint>

// Large buffers that are to be written whole are aligned to 2 MiB and
// offered to the kernel as huge pages: the first touch of fresh memory is
// the dearest part of reading a picture. A buffer asked for as zero comes
// from memory the system gives as zero without writing it, in small pages,
// so that a picture that paints little of itself (a run-length stream that
// moves past most of its pixels) costs only the pages it paints.
class PixelBuffer {
public:
    PixelBuffer() = default;
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;
    PixelBuffer(PixelBuffer&& other) noexcept;
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;
    ~PixelBuffer() { release(); }

    // Replaces the contents with `size` uninitialised bytes; true when the
    // memory cannot be had (the old contents are then released all the same).
    [[nodiscard]] bool allocate(std::size_t size);
    // The same with every byte 0.
    [[nodiscard]] bool allocateZeroed(std::size_t size);
    void release();

    std::uint8_t* data() { return bytes_; }
    const std::uint8_t* data() const { return bytes_; }
    std::size_t size() const { return size_; }

private:
    enum class Origin : std::uint8_t { none, aligned, mapped };

    std::uint8_t* bytes_ = nullptr;
    std::size_t size_ = 0;
    Origin origin_ = Origin::none;
};
