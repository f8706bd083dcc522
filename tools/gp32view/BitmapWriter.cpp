/*
 * Writes a decoded picture as an uncompressed 32-bit or 8-bit bitmap. Both writers take the same
 * path: the size is checked, the file created, the headers written, then the rows from last to
 * first, and the result of finish() is returned. The check comes before create(), so a refused
 * size creates no file. GP32 words go through a table of ready-made pixels, while indices are
 * copied as they are and take their colours from the palette written ahead of them.
 */
#include "gp32view/BitmapWriter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "files/ByteOrder.h"
#include "gp32/ColorEncoding.h"
#include "gp32view/BufferedFile.h"
#include "gp32view/Complain.h"

namespace {

constexpr std::size_t fileHeaderBytes = 14;
constexpr std::size_t infoHeaderBytes = 40;
constexpr std::size_t headerBytes = fileHeaderBytes + infoHeaderBytes;
constexpr std::size_t paletteBytes = 256 * 4;

// The caller's size check, once more where the header fields are filled,
// so that none of them can wrap; true after the complaint when they would.
[[nodiscard]] bool refuseOverHeaders(const char* path, std::int32_t width, std::int32_t height, unsigned bitsPerPixel)
{
    // The signs are tested before the casts, since a negative size turns into a huge unsigned one
    // and the product can wrap: -1 by -1 at 32 bits would come out as 4 bytes and pass.
    if (width >= 0 && height >= 0 &&
        storedPixelBytes(std::uint64_t(width), std::uint64_t(height), bitsPerPixel) <= largestPixelDataBytes)
        return false;
    complain("'%s' would be too large a bitmap (%dx%d)", path, int(width), int(height));
    return true;
}

void writeHeaders(BufferedFile& out, std::int32_t width, std::int32_t height, unsigned bitsPerPixel)
{
    const std::uint64_t pixelBytes = storedPixelBytes(std::uint64_t(width), std::uint64_t(height), bitsPerPixel);
    // 54 for a 32-bit bitmap, 54 + 1024 = 1078 for an 8-bit one, whose palette lies between
    // headers and pixels.
    const std::uint32_t dataOffset = std::uint32_t(headerBytes + (bitsPerPixel == 8 ? paletteBytes : 0));
    std::uint8_t header[headerBytes] = {};
    header[0] = 'B';
    header[1] = 'M';
    storeU32LE(header + 2, dataOffset + std::uint32_t(pixelBytes));
    storeU32LE(header + 10, dataOffset);
    storeU32LE(header + 14, infoHeaderBytes);
    storeU32LE(header + 18, std::uint32_t(width));
    storeU32LE(header + 22, std::uint32_t(height));  // positive: bottom row first
    storeU16LE(header + 26, 1);                       // planes
    storeU16LE(header + 28, bitsPerPixel);
    // Compression 0 (none) and both resolutions 0 (unknown) stay zero.
    storeU32LE(header + 34, std::uint32_t(pixelBytes));
    storeU32LE(header + 46, bitsPerPixel == 8 ? 256 : 0);  // colours used
    out.write(header, sizeof header);
}

}  // namespace

bool writeBitmap(const char* path, const RawImage& picture)
{
    if (refuseOverHeaders(path, picture.width, picture.height, 32))
        return true;
    BufferedFile out;
    if (out.create(path, BufferedWriter::Mode::binary))
        return true;
    writeHeaders(out, picture.width, picture.height, 32);

    // One table lookup per pixel instead of five shifts and masks: the 4
    // bytes of every word's pixel, 256 KiB, built once.
    std::unique_ptr<std::uint8_t[]> pixelOfWord(new (std::nothrow) std::uint8_t[4 * 65536]);
    if (!pixelOfWord) {
        complain("not enough memory to write '%s'", path);
        // The file has been created and given its headers by now, so it is discarded instead of
        // finished.
        out.discard();
        return true;
    }
    for (unsigned word = 0; word < 65536; ++word) {
        const PixelColor color = decodeGp32Color(Gp32Color(word));
        const std::uint8_t bytes[4] = {color.blue, color.green, color.red, color.alpha};
        std::memcpy(pixelOfWord.get() + 4 * word, bytes, 4);
    }

    // 32-bit rows need no fill bytes. A row wider than the buffer goes out
    // in pieces.
    constexpr std::size_t piecePixels = BufferedFile::bufferBytes / 4;
    const std::size_t width = std::size_t(picture.width);
    // Testing before the decrement lets an unsigned counter reach row 0 and stop: height 2 visits
    // rows 1 and 0, height 0 none.
    for (std::size_t row = std::size_t(picture.height); row-- > 0;) {
        const std::uint8_t* words = picture.words + row * width * 2;
        for (std::size_t done = 0; done < width;) {
            // A piece is at most one buffer long, which bounds what room() is asked for; commit()
            // follows once the piece is filled in place.
            const std::size_t count = std::min(piecePixels, width - done);
            std::uint8_t* into = out.room(count * 4);
            const std::uint8_t* from = words + 2 * done;
            for (std::size_t i = 0; i < count; ++i)
                std::memcpy(into + 4 * i, pixelOfWord.get() + 4 * std::size_t(readU16LE(from + 2 * i)), 4);
            out.commit(count * 4);
            done += count;
        }
    }
    return out.finish();
}

bool writeBitmap(const char* path, const IndexedImage& picture)
{
    if (refuseOverHeaders(path, picture.width, picture.height, 8))
        return true;
    BufferedFile out;
    if (out.create(path, BufferedWriter::Mode::binary))
        return true;
    writeHeaders(out, picture.width, picture.height, 8);

    std::uint8_t palette[paletteBytes];
    for (std::size_t entry = 0; entry < 256; ++entry) {
        // The decoded alpha is dropped here, as the fourth byte of a bitmap's palette entry is not
        // a colour.
        const PixelColor color = decodeGp32Color(readU16LE(picture.gp32Palette + 2 * entry));
        palette[4 * entry] = color.blue;
        palette[4 * entry + 1] = color.green;
        palette[4 * entry + 2] = color.red;
        palette[4 * entry + 3] = 0;  // reserved
    }
    out.write(palette, sizeof palette);

    const std::size_t width = std::size_t(picture.width);
    const std::uint8_t fill[3] = {0, 0, 0};
    // Width 5 needs 3 fill bytes; the outer % 4 turns the 4 that width 8 would give into 0, so
    // three zeros are enough.
    const std::size_t fillBytes = (4 - width % 4) % 4;
    for (std::size_t row = std::size_t(picture.height); row-- > 0;) {
        out.write(picture.indices + row * width, width);
        out.write(fill, fillBytes);
    }
    return out.finish();
}
