// The raw GP32 picture: one little-endian colour word per pixel, no header.
#include <algorithm>

#include "gp32/OutputFile.h"
#include "gp32/PixelEncoder.h"

bool Picture::saveGp32(const char* path) const
{
    OutputFile out;
    if (out.create(path, OutputFile::Mode::binary))
        return true;
    const PixelEncoder<Gp32Encoding> encoder(*this);
    constexpr std::size_t chunkPixels = OutputFile::bufferBytes / 2;
    const std::size_t total = pixelCount();
    for (std::size_t first = 0; first < total && !out.failed(); first += chunkPixels) {
        const std::size_t count = std::min(chunkPixels, total - first);
        std::uint8_t* bytes = out.room(2 * count);
        encoder.encode(first, count, [bytes](std::size_t i, Gp32Color word) {
            bytes[2 * i] = static_cast<std::uint8_t>(word);
            bytes[2 * i + 1] = static_cast<std::uint8_t>(word >> 8);
        });
        out.commit(2 * count);
    }
    return out.finish();
}
