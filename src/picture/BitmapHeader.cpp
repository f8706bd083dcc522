// Reading the header fields and refusing what the reader does not take.
#include "picture/BitmapHeader.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "files/ByteOrder.h"
#include "messages/Messages.h"
#include "picture/PictureLimits.h"

namespace {

// Shorter headers lay their fields out differently: the 12-byte one has 16-bit sides, which the
// fixed offsets of parseBitmapHeader() would misread.
constexpr std::uint32_t smallestInfoHeader = 40;
constexpr std::uint64_t maskBytes = 4;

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

// Depth and compression are judged as a pair: bit fields pass at 16 bits, yet are refused at 24, a
// depth that is fine uncompressed.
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
    // The lowest height is refused because negating it would overflow. A width or height of 0
    // passes.
    if (header.width < 0 || header.height == std::numeric_limits<std::int32_t>::min())
        return false;
    return header.height >= 0 || !header.runLength();
}

// Call it only after dimensionsAreRead(): a width of -1 would be converted to 2^64-1. Bytes per
// pixel are rounded up, so 1, 2 and 4 bits count as one byte, the index each pixel takes once
// decoded.
bool sizeIsRead(const BitmapHeader& header)
{
    return pictureFits(static_cast<std::uint64_t>(header.width), static_cast<std::uint64_t>(header.rowCount()),
                       (header.bitsPerPixel + 7u) / 8u);
}

}  // namespace

// The order matters, since && stops at the first failure and keeps negative sides from
// sizeIsRead(). True does not promise that refuseBitmapHeader() accepts the file, as the pixel
// offset and the file size are not looked at.
bool bitmapHeaderIsTaken(const BitmapHeader& header)
{
    return header.infoHeaderSize >= smallestInfoHeader && depthIsRead(header.bitsPerPixel) &&
           compressionIsRead(header.compression, header.bitsPerPixel) && dimensionsAreRead(header) &&
           sizeIsRead(header);
}

std::uint64_t BitmapHeader::headersEnd() const
{
    // 64 bits: a header size of up to 2^32-1 plus a few masks cannot overflow.
    const std::uint64_t infoEnd = bitmapFileHeaderBytes + std::uint64_t{infoHeaderSize};
    if (!hasMasks())
        return infoEnd;
    const std::uint64_t masksEnd = bitmapMasksOffset + maskBytes * (compression == alphaBitFields ? 4 : 3);
    // With bit fields, a 40-byte header ends at 54 and its three masks at 66, so 66 is returned; a
    // 124-byte header ends at 138, beyond the masks it holds.
    return infoEnd > masksEnd ? infoEnd : masksEnd;
}

// Offsets count from the start of the file, 14 more than within the information header. Nothing is
// checked here, so the values stay unusable until refuseBitmapHeader() has passed them.
BitmapHeader parseBitmapHeader(const std::uint8_t* bytes)
{
    BitmapHeader header;
    header.dataOffset = readU32LE(bytes + 10);
    header.infoHeaderSize = readU32LE(bytes + 14);
    header.width = readS32LE(bytes + 18);
    header.height = readS32LE(bytes + 22);
    header.bitsPerPixel = readU16LE(bytes + 28);
    header.compression = readU32LE(bytes + 30);
    header.colorsUsed = readS32LE(bytes + 46);
    return header;
}

bool refuseBitmapHeader(const BitmapHeader& header, std::uint64_t fileSize, bool streamTooLong, const char* path)
{
    if (header.infoHeaderSize < smallestInfoHeader) {
        messages::headerSizeRefused(path, header.infoHeaderSize);
        return true;
    }
    // Read on, such a header would give a palette of zeros, or pixels made
    // of the header's own fields.
    if (bitmapFileHeaderBytes + std::uint64_t{header.infoHeaderSize} > fileSize) {
        messages::sourceCutShort(path);
        return true;
    }
    if (std::uint64_t{header.dataOffset} < header.headersEnd()) {
        messages::pixelsInHeaders(path, header.dataOffset);
        return true;
    }
    if (!depthIsRead(header.bitsPerPixel)) {
        messages::depthRefused(path, int{header.bitsPerPixel});
        return true;
    }
    if (!compressionIsRead(header.compression, header.bitsPerPixel)) {
        messages::compressionRefused(path, header.compression);
        return true;
    }
    // This has to come before the size check and storedRowsOf(), which both convert the sides to
    // unsigned.
    if (!dimensionsAreRead(header)) {
        messages::dimensionsRefused(path, header.width, header.height);
        return true;
    }
    if (!sizeIsRead(header) || streamTooLong) {
        messages::tooLarge(path, header.width, header.rowCount());
        return true;
    }
    // A run-length stream shows that it is cut only once it is decoded.
    const StoredRows rows = storedRowsOf(header);
    // A picture without pixels cannot be cut short, so it skips the comparison.
    if (!header.runLength() && !rows.empty() && rows.pixelsEnd() > fileSize) {
        messages::sourceCutShort(path);
        return true;
    }
    return false;
}

StoredRows storedRowsOf(const BitmapHeader& header)
{
    StoredRows layout;
    layout.dataOffset = header.dataOffset;
    layout.width = static_cast<std::size_t>(header.width);
    layout.rows = static_cast<std::size_t>(header.rowCount());
    layout.bitsPerPixel = header.bitsPerPixel;
    layout.pixelBytes = (layout.width * static_cast<std::size_t>(header.bitsPerPixel) + 7) / 8;
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and are
    // stored in 16; 10 pixels of 1 bit take 2 and are stored in 4.
    layout.storedBytes = (layout.pixelBytes + 3) / 4 * 4;
    layout.topDown = header.topDown();
    return layout;
}
