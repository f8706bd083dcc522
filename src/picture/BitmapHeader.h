// The header fields that decide how a bitmap's pixels are read, and the
// checks that refuse what the reader does not take.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/StoredRows.h"

constexpr std::size_t bitmapHeaderBytes = 54;  // file header and the 40-byte information header
constexpr std::uint64_t bitmapFileHeaderBytes = 14;
// Where the channel masks of 16- and 32-bit bit fields lie, whatever the
// size of the information header: just after its first 40 bytes.
constexpr std::uint64_t bitmapMasksOffset = 54;

// Values of the compression field that the reader takes, each at its depths.
enum BitmapCompression : std::uint32_t {
    uncompressed = 0,
    runLength8 = 1,      // 8 bits
    runLength4 = 2,      // 4 bits
    bitFields = 3,       // 16 and 32 bits: channel masks after the 40-byte header
    alphaBitFields = 6,  // the same with an alpha mask
};

struct BitmapHeader {
    std::uint32_t dataOffset = 0;
    std::uint32_t infoHeaderSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative: the top row is stored first
    std::uint16_t bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::int32_t colorsUsed = 0;

    bool runLength() const { return compression == runLength8 || compression == runLength4; }
    bool hasMasks() const
    {
        return (bitsPerPixel == 16 || bitsPerPixel == 32) && (compression == bitFields || compression == alphaBitFields);
    }
    // Whether the fourth mask, alpha's, is part of the file: a header long
    // enough to hold it, or the compression that names it.
    bool hasAlphaMask() const { return infoHeaderSize >= 56 || compression == alphaBitFields; }
    // Where the headers end and the pixels may start: the information
    // header, then the masks that a 40-byte header leaves out (three with
    // bit fields, four with alpha bit fields; a longer header holds some or
    // all of them itself). For a header that passed the size check.
    std::uint64_t headersEnd() const;
    bool topDown() const { return height < 0; }
    // The number of rows. A height of -2^31 has no positive counterpart and
    // is refused; it counts as 2^31-1 rows here.
    std::int32_t rowCount() const { return height >= 0 ? height : height == INT32_MIN ? INT32_MAX : -height; }
    bool palettized() const { return bitsPerPixel <= 8; }
};

// `bytes` are the first bitmapHeaderBytes of the file, "BM" already seen.
BitmapHeader parseBitmapHeader(const std::uint8_t* bytes);

// Checks the header in a fixed order, the first failure giving the only
// message: information header size; an information header that the file
// does not hold whole, and pixels said to start inside the headers (both
// damage, told apart from what the reader merely does not take); depth,
// compression, dimensions, size (a stream cut at its limit is too large as
// well), then whether an uncompressed file holds every pixel byte. True
// when the file is refused, after printing why.
[[nodiscard]] bool refuseBitmapHeader(const BitmapHeader& header, std::uint64_t fileSize, bool streamTooLong,
                                      const char* path);

// Whether the depth, compression, dimensions and size are ones the reader
// takes: the checks of refuseBitmapHeader() that need nothing but the
// header, without a word.
bool bitmapHeaderIsTaken(const BitmapHeader& header);

// Where the rows lie, for a header that passed refuseBitmapHeader(): sides
// of at most 2^20 pixels, so that no product here can overflow.
StoredRows storedRowsOf(const BitmapHeader& header);
