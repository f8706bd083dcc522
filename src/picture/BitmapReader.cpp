// Every bitmap the usual tools write: 1, 2, 4 and 8 bits with a palette
// (8 and 4 bits also run-length compressed), 16 bits with or without
// channel masks, 24 bits, 32 bits with or without channel masks, rows
// stored bottom-up or top-down.
#include "picture/BitmapReader.h"

#include <cstdio>
#include <cstring>
#include <cerrno>
#include <memory>
#include <new>
#include <utility>

#include "picture/BitmapHeader.h"
#include "picture/BitmapRunLength.h"
#include "picture/FileRows.h"
#include "files/SourceByteStream.h"
#include "files/ByteOrder.h"
#include "messages/Messages.h"
#include "picture/StoredRowReader.h"
#include "picture/StoredRows.h"

namespace {

static_assert(sizeof(PaletteEntry) == 4, "palette entries are read as they are stored");

// The masks of a 32-bit word whose bytes are blue, green, red, alpha.
constexpr std::uint32_t bytesRedMask = 0x00FF0000, bytesGreenMask = 0x0000FF00, bytesBlueMask = 0x000000FF;
constexpr std::uint32_t bytesAlphaMask = 0xFF000000;

// How the words of a 16- or 32-bit picture give their channels: the masks
// of bit fields, or the fixed layout of an uncompressed file (5-5-5 at 16
// bits; blue, green, red, alpha bytes at 32). Masks that lie beyond the end
// of the file count as 0, and so does an alpha mask the file does not hold:
// the picture is then opaque.
[[nodiscard]] bool readWordChannels(SourceFile& source, const BitmapHeader& header, const char* path,
                                    Picture& picture)
{
    picture.wordChannels = WordChannels::fiveFiveFive();
    picture.words32 = Words32::blueGreenRedAlpha;
    if (!header.hasMasks())
        return false;
    std::uint8_t bytes[16] = {};
    std::size_t got = 0;
    if (source.readAt(bitmapMasksOffset, bytes, sizeof bytes, got)) {
        messages::sourceUnreadable(path, source.lastError());
        return true;
    }
    const std::uint32_t red = readU32LE(bytes), green = readU32LE(bytes + 4), blue = readU32LE(bytes + 8);
    const std::uint32_t alpha = header.hasAlphaMask() ? readU32LE(bytes + 12) : 0;
    picture.wordChannels = WordChannels::ofMasks(red, green, blue, alpha);
    if (header.bitsPerPixel == 32) {
        // Nearly every file names the order of an uncompressed one, with or
        // without alpha: its bytes are then taken as they lie.
        const bool storedOrder = red == bytesRedMask && green == bytesGreenMask && blue == bytesBlueMask;
        picture.words32 = storedOrder && alpha == bytesAlphaMask ? Words32::blueGreenRedAlpha
                          : storedOrder && alpha == 0         ? Words32::blueGreenRedOpaque
                                                              : Words32::byMasks;
    }
    return false;
}

[[nodiscard]] bool readRunLengthRows(SourceFile& source, const BitmapHeader& header, const char* path, Picture& picture)
{
    SourceByteStream stream(source, header.dataOffset);
    const RunLengthEnd end =
        decodeBitmapRunLength(stream, header.compression == runLength8 ? RunLengthDepth::eightBits : RunLengthDepth::fourBits,
                              static_cast<std::size_t>(picture.width), static_cast<std::size_t>(picture.height),
                              picture.pixels.data());
    if (stream.failed()) {
        messages::sourceUnreadable(path, source.lastError());
        return true;
    }
    if (end == RunLengthEnd::cutShort) {
        messages::sourceCutShort(path);
        return true;
    }
    return false;
}

// All 1024 bytes after the information header, whatever the colour count:
// the console's palette has 256 slots. What the file does not hold is 0.
[[nodiscard]] bool readPalette(SourceFile& source, const BitmapHeader& header, const char* path, Picture& picture)
{
    messages::readingPalette();
    picture.palette.reset(new (std::nothrow) PaletteEntry[paletteEntryCount]());  // zeroed
    if (!picture.palette) {
        messages::sourceUnreadable(path, ENOMEM);
        return true;
    }
    std::size_t got = 0;
    if (source.readAt(bitmapFileHeaderBytes + header.infoHeaderSize, picture.palette.get(),
                      paletteEntryCount * sizeof(PaletteEntry), got)) {
        messages::sourceUnreadable(path, source.lastError());
        return true;
    }
    return false;
}

}  // namespace

bool readBitmapPicture(SourceFile& source, const char* path, Picture& picture)
{
    std::uint8_t bytes[bitmapHeaderBytes];
    std::size_t got = 0;
    if (source.readAt(0, bytes, bitmapHeaderBytes, got)) {
        messages::sourceUnreadable(path, source.lastError());
        return true;
    }
    if (got < bitmapHeaderBytes) {
        messages::tooShortForABitmap(path);
        return true;
    }
    const BitmapHeader header = parseBitmapHeader(bytes);
    if (refuseBitmapHeader(header, source.size(), source.tooLong(), path))
        return true;
    if (readWordChannels(source, header, path, picture))
        return true;

    picture.width = header.width;
    picture.height = header.rowCount();
    picture.bitsPerPixel = header.bitsPerPixel;
    picture.bytesPerPixel = (picture.bitsPerPixel + 7) / 8;
    picture.palettized = header.palettized();
    picture.colorCount = !picture.palettized ? 0 : header.colorsUsed != 0 ? header.colorsUsed : 1 << picture.bitsPerPixel;
    picture.palette.reset();
    // Rows of whole bytes, as stored, are read only when they are written;
    // run-length and packed rows are decoded into the buffer now.
    const StoredRows layout = storedRowsOf(header);
    const bool leftInFile = !header.runLength() && !layout.packed();
    // Pixels that a run-length stream never paints are index 0.
    const std::size_t pictureBytes = picture.rowBytes() * static_cast<std::size_t>(picture.height);
    if (!leftInFile && (header.runLength() ? picture.pixels.allocateZeroed(pictureBytes)
                                           : picture.pixels.allocate(pictureBytes))) {
        messages::tooLarge(path, picture.width, picture.height);
        return true;
    }

    messages::loading(picture.width, picture.height, picture.bitsPerPixel, picture.colorCount);
    if (!leftInFile && (header.runLength() ? readRunLengthRows(source, header, path, picture)
                                           : readStoredRows(source, layout, path, picture.pixels.data())))
        return true;
    if (picture.palettized && readPalette(source, header, path, picture))
        return true;
    if (leftInFile) {
        picture.rowsInSource.reset(new (std::nothrow) FileRows(std::move(source), layout, path));
        if (!picture.rowsInSource) {
            messages::sourceUnreadable(path, ENOMEM);
            return true;
        }
    }
    return false;
}
