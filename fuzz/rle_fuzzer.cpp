// libFuzzer target: the bitmap run-length decoder on its own. Whatever the
// stream says, it must write only inside the picture's buffer and read only
// the stream's bytes (both are heap blocks of their exact size, so that
// AddressSanitizer sees a byte past either), and it must paint exactly what
// the plain reference decoder paints and end the same way. The stream is
// handed over in blocks of a size the input chooses, as a file is read.
//
// Input layout:
//   byte 0, bit 0     set: 4-bit codes (RLE4), clear: 8-bit (RLE8)
//   byte 0, bits 1-7  block size in bytes (0: the whole stream in one block)
//   byte 1            width in pixels (0-255)
//   byte 2            height in rows (0-63: bits 0-5)
//   the rest          the stream
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "picture/BitmapRunLength.h"
#include "files/ByteStream.h"
#include "support/ReferenceBitmapRunLength.h"

namespace {

constexpr std::size_t optionBytes = 3;

// A stream delivered a block at a time, as the reader takes a file.
class BlockByteStream final : public ByteStream {
public:
    BlockByteStream(const std::uint8_t* bytes, std::size_t count, std::size_t block)
        : bytes_(bytes), count_(count), block_(block == 0 ? count : block)
    {
    }

private:
    bool refill() override
    {
        if (done_ >= count_)
            return true;
        const std::size_t size = count_ - done_ < block_ ? count_ - done_ : block_;
        at_ = bytes_ + done_;
        end_ = at_ + size;
        done_ += size;
        return false;
    }

    const std::uint8_t* bytes_;
    std::size_t count_;
    std::size_t block_;
    std::size_t done_ = 0;
};

void expect(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "run-length fuzz: expectation broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < optionBytes)
        return -1;
    const bool fourBits = (data[0] & 1) != 0;
    const std::size_t block = data[0] >> 1;
    const std::size_t width = data[1];
    const std::size_t height = data[2] & 0x3F;
    const std::size_t streamBytes = size - optionBytes;

    // Exact-size copies: a read past the stream or a write past the picture
    // lands outside its heap block.
    std::unique_ptr<std::uint8_t[]> stream(new std::uint8_t[streamBytes]);
    if (streamBytes > 0)
        std::memcpy(stream.get(), data + optionBytes, streamBytes);
    const std::size_t pixels = width * height;
    std::unique_ptr<std::uint8_t[]> indices(new std::uint8_t[pixels]);
    if (pixels > 0)
        std::memset(indices.get(), 0, pixels);

    BlockByteStream bytes(stream.get(), streamBytes, block);
    const RunLengthEnd end = decodeBitmapRunLength(bytes, fourBits ? RunLengthDepth::fourBits : RunLengthDepth::eightBits,
                                                   width, height, indices.get());
    const ReferenceDecoding expected = decodeBitmapRunLengthPlainly(
        std::vector<std::uint8_t>(data + optionBytes, data + size), fourBits, width, height);
    expect((end == RunLengthEnd::cutShort) == expected.cutShort, "ends as the reference does");
    expect(pixels == 0 || std::memcmp(indices.get(), expected.indices.data(), pixels) == 0,
           "paints what the reference paints");
    return 0;
}
