// Tells a GP32 palette file from a picture with a palette, and takes the
// entries of either.
#include "gp32/SharedPalette.h"

#include <algorithm>
#include <cstring>

#include "files/ByteOrder.h"
#include "files/SourceFile.h"
#include "messages/Messages.h"
#include "picture/Picture.h"
#include "picture/SourceFormat.h"
#include "picture/StreamExtent.h"

namespace {

constexpr std::uint64_t paletteFileBytes = 2 * paletteEntryCount;

enum class PaletteSource { paletteFile, picture, neither };

// A palette file is raw words, so its first entry may happen to read "BM":
// a "bitmap" of exactly 512 bytes is taken for one only when its file-size
// field says so. A PNG stays a PNG whatever its length.
PaletteSource kindOf(const std::uint8_t* first, std::size_t got, std::uint64_t size)
{
    switch (sourceFormatOf(first, got)) {
    case SourceFormat::png:
        return PaletteSource::picture;
    case SourceFormat::bitmap:
        if (size != paletteFileBytes || (got >= 6 && readU32LE(first + 2) == paletteFileBytes))
            return PaletteSource::picture;
        return PaletteSource::paletteFile;
    case SourceFormat::unknown:
        break;
    }
    return size == paletteFileBytes ? PaletteSource::paletteFile : PaletteSource::neither;
}

// How much of a palette that comes through a pipe to read: what a picture
// would take, and, since a palette file is told by its length alone, at
// least its 512 bytes and one byte more, to know whether the stream ends
// there. A PNG is read in order as it is decoded, as a picture is.
StreamPlan paletteStreamExtent(const std::uint8_t* head, std::size_t count)
{
    StreamPlan plan = pictureStreamExtent(head, count);
    if (plan.inOrder)
        return plan;
    plan.hold = std::max<std::uint64_t>(plan.hold, paletteFileBytes);
    plan.count = std::max<std::uint64_t>(plan.count, paletteFileBytes + 1);
    return plan;
}

[[nodiscard]] bool readPaletteFile(SourceFile& source, const char* path, SharedPalette& palette)
{
    std::uint8_t bytes[paletteFileBytes];
    std::size_t got = 0;
    if (source.readAt(0, bytes, sizeof bytes, got)) {
        messages::sourceUnreadable(path, source.lastError());
        return true;
    }
    if (got != sizeof bytes) {
        // Cut by another program since it was opened: no longer 512 bytes.
        messages::notAPaletteSource(path);
        return true;
    }
    for (int index = 0; index < paletteEntryCount; ++index)
        palette.entries[index] = static_cast<Gp32Color>(readU16LE(bytes + 2 * index) & ~1u);
    palette.entryCount = paletteEntryCount;
    return false;
}

[[nodiscard]] bool readPalettePicture(SourceFile& source, const char* path, SharedPalette& palette)
{
    Picture picture;
    if (picture.loadOpened(source, path))
        return true;
    if (!picture.palettized) {
        messages::paletteSourceHasNoPalette(path);
        return true;
    }
    // The entries as the loading note counts them: a damaged count is no
    // entry at all, and the console has 256.
    const std::int32_t count = picture.colorCount < 0                    ? 0
                               : picture.colorCount > paletteEntryCount ? paletteEntryCount
                                                                         : picture.colorCount;
    for (std::int32_t index = 0; index < count; ++index)
        palette.entries[index] = gp32PaletteColor(picture.palette[index]);
    palette.entryCount = static_cast<int>(count);
    return false;
}

}  // namespace

bool loadSharedPalette(const char* path, SharedPalette& palette)
{
    palette = SharedPalette{};
    SourceFile source;
    if (Picture::openSource(source, path, paletteStreamExtent))
        return true;
    std::uint8_t first[sourceFormatBytes] = {};
    std::size_t got = 0;
    if (source.readAt(0, first, sizeof first, got)) {
        messages::sourceUnreadable(path, source.lastError());
        return true;
    }
    switch (kindOf(first, got, source.size())) {
    case PaletteSource::paletteFile:
        return readPaletteFile(source, path, palette);
    case PaletteSource::picture:
        return readPalettePicture(source, path, palette);
    case PaletteSource::neither:
        break;
    }
    messages::notAPaletteSource(path);
    return true;
}
