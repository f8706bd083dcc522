// The owned byte buffer that holds a picture's pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Large buffers are aligned to 2 MiB and offered to the kernel as huge pages:
// the first touch of fresh memory is the dearest part of reading a picture.
class PixelBuffer {
public:
    // Replaces the contents with `size` uninitialised bytes; true when the
    // memory cannot be had (the old contents are then released all the same).
    [[nodiscard]] bool allocate(std::size_t size);
    void release();

    std::uint8_t* data() { return bytes_.get(); }
    const std::uint8_t* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }

private:
    struct FreeDeleter {
        void operator()(std::uint8_t* bytes) const;
    };
    std::unique_ptr<std::uint8_t, FreeDeleter> bytes_;
    std::size_t size_ = 0;
};
