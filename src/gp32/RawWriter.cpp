// The raw GP32 picture: one little-endian colour word per pixel, no header.
#include "gp32/RawWriter.h"

#include <algorithm>

#include "gp32/OutputFile.h"
#include "gp32/PixelEncoder.h"
#include "gp32/PixelRuns.h"

bool saveGp32(const char* path, PictureView& view, const ColorKey& key)
{
    OutputFile out;
    if (out.create(path, OutputFile::Mode::binary))
        return true;
    const PixelEncoder<Gp32Encoding> encoder(view.format());
    const std::size_t pixelBytes = static_cast<std::size_t>(view.format().bytesPerPixel);
    constexpr std::size_t chunkPixels = OutputFile::bufferBytes / 2;
    auto writeRun = [&](const std::uint8_t* pixels, std::size_t count) {
        for (std::size_t done = 0; done < count && !out.failed(); done += chunkPixels) {
            const std::size_t n = std::min(chunkPixels, count - done);
            std::uint8_t* bytes = out.room(2 * n);
            encoder.encodeLittleEndian(pixels + done * pixelBytes, n, bytes);
            // A pass of its own over the words just made, so that the
            // encoder's loops stay as they are without a key.
            if (key.active)
                key.clearFlagsLittleEndian(bytes, n);
            out.commit(2 * n);
        }
    };
    const std::size_t width = static_cast<std::size_t>(view.width());
    if (forEachBlock(view, [&] { return !out.failed(); },
                     [&](const RowBlock& block) { forEachRun(block, view.rowBytes(), width, writeRun); })) {
        out.discard();
        return true;
    }
    return out.finish();
}
