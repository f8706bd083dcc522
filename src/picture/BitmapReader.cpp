// Reads an uncompressed Windows bitmap into the picture.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "picture/Picture.h"
#include "picture/PngReader.h"
#include "picture/SourceFile.h"

namespace {

constexpr std::size_t headerBytes = 54;
constexpr std::uint64_t fileHeaderBytes = 14;
constexpr std::uint64_t largestPictureBytes = std::numeric_limits<std::int32_t>::max();

static_assert(sizeof(PaletteEntry) == 4, "palette entries are read as they are stored");

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using ReadFile = std::unique_ptr<std::FILE, FileCloser>;

std::uint32_t readU32(const std::uint8_t* bytes)
{
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

std::int32_t readS32(const std::uint8_t* bytes)
{
    const std::uint32_t value = readU32(bytes);
    std::int32_t signedValue;
    std::memcpy(&signedValue, &value, sizeof signedValue);
    return signedValue;
}

std::uint16_t readU16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// An offset the stream cannot reach counts as past the end of the file.
bool seekFromStart(std::FILE* file, std::uint64_t offset)
{
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<long>::max()))
        return false;
    return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0;
}

// Reads `size` bytes, zero-filling whatever the file does not supply.
// Returns false once the file has run out.
bool readOrZero(std::FILE* file, std::uint8_t* into, std::size_t size)
{
    const std::size_t got = size == 0 ? 0 : std::fread(into, 1, size, file);
    if (got == size)
        return true;
    std::memset(into + got, 0, size - got);
    return false;
}

// Stored rows are padded to a multiple of 4 bytes. Rows with fill are read
// many at a time straight into the picture's buffer, fill included, and then
// slid down over the fill while they are still in cache: one read per chunk
// instead of one (or two) per row, and no second buffer.
constexpr std::size_t chunkBytes = std::size_t{256} << 10;

void readPaddedRows(std::FILE* file, std::uint8_t* buffer, std::size_t total, std::size_t rowBytes,
                    std::size_t fill)
{
    const std::size_t storedRow = rowBytes + fill;
    const std::size_t chunkRows = chunkBytes / storedRow > 0 ? chunkBytes / storedRow : 1;
    for (std::size_t offset = 0; offset < total;) {
        // A chunk read with its fill must end inside the buffer: k stored rows
        // need k * fill bytes beyond their own place, taken from the rows after.
        const std::size_t rowsLeft = (total - offset) / rowBytes;
        const std::size_t fitting = std::min(chunkRows, rowsLeft * rowBytes / storedRow);
        std::uint8_t* chunk = buffer + offset;
        if (fitting == 0) {
            // Too few rows left to take their fill in place (the last row, or
            // the last three of a 1-byte row): one row, its fill read aside.
            std::uint8_t fillBytes[3];
            offset += rowBytes;
            const bool more = offset < total;
            if (!readOrZero(file, chunk, rowBytes) || (more && std::fread(fillBytes, 1, fill, file) != fill)) {
                std::memset(buffer + offset, 0, total - offset);
                return;
            }
            continue;
        }
        const std::size_t wanted = fitting * storedRow;
        const std::size_t got = std::fread(chunk, 1, wanted, file);
        const std::size_t wholeRows = got / storedRow;
        for (std::size_t row = 1; row < wholeRows; ++row)
            std::memmove(chunk + row * rowBytes, chunk + row * storedRow, rowBytes);
        if (got < wanted) {
            // Whatever part of a row the file still held is kept; the rest is zero.
            const std::size_t partial = std::min(got - wholeRows * storedRow, rowBytes);
            if (wholeRows > 0 && partial > 0)
                std::memmove(chunk + wholeRows * rowBytes, chunk + wholeRows * storedRow, partial);
            const std::size_t kept = offset + wholeRows * rowBytes + partial;
            std::memset(buffer + kept, 0, total - kept);
            return;
        }
        offset += fitting * rowBytes;
    }
}

void readRows(std::FILE* file, bool reachable, Picture& picture)
{
    std::uint8_t* buffer = picture.pixels.data();
    const std::size_t total = picture.pixels.size();
    if (!reachable) {
        std::memset(buffer, 0, total);
        return;
    }
    const std::size_t rowBytes = picture.rowBytes();
    const std::size_t fill = (4 - rowBytes % 4) % 4;
    if (fill == 0 || rowBytes == 0)
        readOrZero(file, buffer, total);  // the whole data in one read
    else
        readPaddedRows(file, buffer, total, rowBytes, fill);
}

}  // namespace

bool Picture::loadBitmap(const char* path)
{
    {
        // A PNG is told by its signature, whatever the file's name.
        SourceFile source;
        std::uint8_t signature[pngSignatureBytes];
        std::size_t got = 0;
        if (source.open(path) == SourceFile::OpenResult::opened &&
            !source.readAt(0, signature, sizeof signature, got) && isPngSignature(signature, got))
            return readPngPicture(source, path, *this);
    }
    ReadFile file(std::fopen(path, "rb"));
    if (!file) {
        std::printf("ERREUR : '%s' ne peut pas \xEAtre ouvert.\n", path);
        return true;
    }

    std::uint8_t header[headerBytes];
    if (std::fread(header, 1, headerBytes, file.get()) != headerBytes) {
        std::printf("ERREUR : '%s' est trop court pour \xEAtre un bitmap.\n", path);
        return true;
    }
    const std::uint32_t dataOffset = readU32(header + 10);
    const std::uint32_t infoHeaderSize = readU32(header + 14);
    const std::int32_t colorsUsed = readS32(header + 46);

    width = readS32(header + 18);
    height = readS32(header + 22);
    bitsPerPixel = readU16(header + 28);
    bytesPerPixel = (bitsPerPixel + 7) / 8;
    palettized = bitsPerPixel <= 8;
    colorCount = !palettized ? 0 : colorsUsed != 0 ? colorsUsed : 1 << bitsPerPixel;

    if (width < 0 || height < 0) {
        std::printf("ERREUR : '%s' : dimensions %dx%d non prises en charge.\n", path, width, height);
        return true;
    }
    // Every writer puts out at least one byte per pixel, so a picture of depth
    // 0 is bounded by its pixel count as well.
    const std::uint64_t pixelTotal = std::uint64_t(width) * std::uint64_t(height);
    const std::uint64_t unitBytes = bytesPerPixel > 0 ? std::uint64_t(bytesPerPixel) : 1;
    if (pixelTotal > largestPictureBytes / unitBytes || !pixels.allocate(rowBytes() * std::size_t(height))) {
        std::printf("ERREUR : '%s' : image trop grande (%dx%d).\n", path, width, height);
        return true;
    }

    std::printf("Loading a %dx%d %dbits (%d colors) picture...\n", width, height, bitsPerPixel, colorCount);
    readRows(file.get(), seekFromStart(file.get(), dataOffset), *this);

    if (palettized) {
        std::printf("Reading palette...\n");
        palette = std::make_unique<PaletteEntry[]>(paletteEntryCount);  // zeroed
        if (seekFromStart(file.get(), fileHeaderBytes + infoHeaderSize))
            readOrZero(file.get(), reinterpret_cast<std::uint8_t*>(palette.get()),
                       paletteEntryCount * sizeof(PaletteEntry));
    } else {
        palette.reset();
    }
    return false;
}
