// The raw GP32 picture: one little-endian colour word per pixel, no header.
#include <algorithm>

#include "gp32/OutputFile.h"
#include "gp32/PixelEncoder.h"

bool Picture::saveGp32(const char* path) const
{
    OutputFile out;
    if (!out.open(path, OutputFile::Mode::binary))
        return true;
    const PixelEncoder<Gp32Encoding> encoder(*this);
    constexpr std::size_t chunkPixels = OutputFile::bufferBytes / 2;
    const std::size_t total = pixelCount();
    for (std::size_t first = 0; first < total && !out.failed(); first += chunkPixels) {
        const std::size_t count = std::min(chunkPixels, total - first);
        std::uint8_t* bytes = out.room(2 * count);
        encoder.encodeLittleEndian(first, count, bytes);
        out.commit(2 * count);
    }
    return !out.close();
}
