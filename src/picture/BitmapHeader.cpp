// Reading the header fields and refusing what the reader does not take.
#include "picture/BitmapHeader.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "console/Console.h"
#include "picture/SourceMessages.h"
#include "picture/StoredRows.h"

namespace {

constexpr std::uint32_t smallestInfoHeader = 40;
constexpr std::uint64_t largestPictureBytes = std::numeric_limits<std::int32_t>::max();
// No real picture is a million pixels long on a side, and a header of 0 by
// 2^31-1 pixels would still cost a line of C source for every row.
constexpr std::int64_t longestSide = std::int64_t{1} << 20;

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

bool depthIsRead(unsigned bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        return true;
    default:
        return false;
    }
}

bool compressionIsRead(std::uint32_t compression, unsigned bitsPerPixel)
{
    switch (compression) {
    case uncompressed:
        return true;
    case runLength8:
        return bitsPerPixel == 8;
    case runLength4:
        return bitsPerPixel == 4;
    case bitFields:
    case alphaBitFields:
        return bitsPerPixel == 16 || bitsPerPixel == 32;
    default:
        return false;
    }
}

// Rows stored top first are only taken where each row can be found on its
// own, that is without compression.
bool dimensionsAreRead(const BitmapHeader& header)
{
    if (header.width < 0 || header.height == std::numeric_limits<std::int32_t>::min())
        return false;
    return header.height >= 0 || !header.runLength();
}

bool sizeIsRead(const BitmapHeader& header)
{
    const std::uint64_t bytesPerPixel = (header.bitsPerPixel + 7u) / 8u;
    const std::uint64_t width = static_cast<std::uint64_t>(header.width);
    const std::uint64_t rows = static_cast<std::uint64_t>(header.rowCount());
    // Each factor is below 2^31 and the depth at most 4 bytes: no overflow.
    return width * rows <= largestPictureBytes / bytesPerPixel && header.width <= longestSide &&
           header.rowCount() <= longestSide;
}

}  // namespace

BitmapHeader parseBitmapHeader(const std::uint8_t* bytes)
{
    BitmapHeader header;
    header.dataOffset = readU32(bytes + 10);
    header.infoHeaderSize = readU32(bytes + 14);
    header.width = readS32(bytes + 18);
    header.height = readS32(bytes + 22);
    header.bitsPerPixel = readU16(bytes + 28);
    header.compression = readU32(bytes + 30);
    header.colorsUsed = readS32(bytes + 46);
    return header;
}

bool refuseBitmapHeader(const BitmapHeader& header, std::uint64_t fileSize, bool streamTooLong, const char* path)
{
    if (header.infoHeaderSize < smallestInfoHeader) {
        say("ERREUR : '%s' : en-t\xEAte de %u octets non pris en charge.\n", path,
            static_cast<unsigned>(header.infoHeaderSize));
        return true;
    }
    if (!depthIsRead(header.bitsPerPixel)) {
        say("ERREUR : '%s' : profondeur de %d bits non prise en charge.\n", path, int{header.bitsPerPixel});
        return true;
    }
    if (!compressionIsRead(header.compression, header.bitsPerPixel)) {
        say("ERREUR : '%s' : compression %u non prise en charge.\n", path,
            static_cast<unsigned>(header.compression));
        return true;
    }
    if (!dimensionsAreRead(header)) {
        say("ERREUR : '%s' : dimensions %dx%d non prises en charge.\n", path, header.width, header.height);
        return true;
    }
    if (!sizeIsRead(header) || streamTooLong) {
        sayTooLarge(path, header.width, header.rowCount());
        return true;
    }
    // A run-length stream shows that it is cut only once it is decoded.
    const StoredRows rows = storedRowsOf(header);
    if (!header.runLength() && !rows.empty() && rows.pixelsEnd() > fileSize) {
        sayCutShort(path);
        return true;
    }
    return false;
}
