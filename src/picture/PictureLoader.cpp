// Opens the source and hands it to the reader of its format.
#include "picture/PictureLoader.h"

#include <cstdio>

#include "picture/BitmapHeader.h"
#include "picture/BitmapReader.h"
#include "picture/PngReader.h"
#include "picture/SourceFormat.h"
#include "messages/Messages.h"

namespace {

std::int32_t bigEndianS32(const std::uint8_t* bytes)
{
    const std::uint32_t value = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
                                std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
    return value > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(value);
}

// A PNG stream too long to hold whole: its size as its header gives it
// (width and height at offsets 16 and 20 of the first chunk).
[[nodiscard]] bool refuseLongPngStream(SourceFile& source, const char* path)
{
    std::uint8_t header[24] = {};
    std::size_t got = 0;
    if (source.readAt(0, header, sizeof header, got)) {
        messages::sourceUnreadable(path, source.lastError());
        return true;
    }
    messages::tooLarge(path, bigEndianS32(header + 16), bigEndianS32(header + 20));
    return true;
}

}  // namespace

bool loadPicture(SourceFile& source, const char* path, Picture& picture)
{
    std::uint8_t first[sourceFormatBytes];
    std::size_t got = 0;
    if (source.readAt(0, first, sizeof first, got)) {
        messages::sourceUnreadable(path, source.lastError());
        return true;
    }
    const SourceFormat format = sourceFormatOf(first, got);
    if (format == SourceFormat::png) {
        if (source.tooLong())
            return refuseLongPngStream(source, path);
        return readPngPicture(source, path, picture);
    }
    if (source.size() < bitmapHeaderBytes) {
        messages::tooShortForABitmap(path);
        return true;
    }
    if (format != SourceFormat::bitmap) {
        messages::notABitmap(path);
        return true;
    }
    return readBitmapPicture(source, path, picture);
}
