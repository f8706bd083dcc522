// Opens the source and hands it to the reader of its format.
#include "picture/PictureLoader.h"

#include <cstdio>
#include <memory>

#include "console/Console.h"
#include "picture/BitmapHeader.h"
#include "picture/BitmapReader.h"
#include "picture/FileRows.h"
#include "picture/PngReader.h"
#include "picture/SourceFormat.h"
#include "picture/SourceMessages.h"
#include "picture/StoredRowReader.h"

namespace {

std::int32_t bigEndianS32(const std::uint8_t* bytes)
{
    const std::uint32_t value = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
                                std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
    return value > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(value);
}

// A PNG stream too long to hold whole: its size as its header gives it
// (width and height at offsets 16 and 20 of the first chunk).
bool refuseLongPngStream(SourceFile& source, const char* path)
{
    std::uint8_t header[24] = {};
    std::size_t got = 0;
    if (source.readAt(0, header, sizeof header, got)) {
        sayUnreadable(path, source.lastError());
        return true;
    }
    sayTooLarge(path, bigEndianS32(header + 16), bigEndianS32(header + 20));
    return true;
}

}  // namespace

bool loadPicture(SourceFile& source, const char* path, Picture& picture)
{
    std::uint8_t first[sourceFormatBytes];
    std::size_t got = 0;
    if (source.readAt(0, first, sizeof first, got)) {
        sayUnreadable(path, source.lastError());
        return true;
    }
    const SourceFormat format = sourceFormatOf(first, got);
    if (format == SourceFormat::png) {
        if (source.tooLong())
            return refuseLongPngStream(source, path);
        return readPngPicture(source, path, picture);
    }
    if (source.size() < bitmapHeaderBytes) {
        sayTooShort(path);
        return true;
    }
    if (format != SourceFormat::bitmap) {
        sayNotABitmap(path);
        return true;
    }
    return readBitmapPicture(source, path, picture);
}

bool Picture::loadBitmap(const char* path)
{
    auto opened = std::make_unique<SourceFile>();
    switch (opened->open(path)) {
    case SourceFile::OpenResult::cannotOpen:
        say("ERREUR : '%s' ne peut pas \xEAtre ouvert.\n", path);
        return true;
    case SourceFile::OpenResult::cannotRead:
        sayUnreadable(path, opened->lastError());
        return true;
    case SourceFile::OpenResult::opened:
    case SourceFile::OpenResult::streamTooLong:  // refused by the reader, which tells what the header claimed
        break;
    }
    sourceName = nullptr;
    if (loadPicture(*opened, path, *this))
        return true;
    // A reader that left the rows in the file named it; the file stays open.
    if (sourceName != nullptr) {
        source = std::move(opened);
        // A file no larger than one block of rows is mapped: the system lends
        // the pages it holds already, where a read would fill fresh memory
        // that it must first clear, a page at a time, the dearest part of
        // converting a small picture. Memory stays what the block would take.
        if (source->memory() == nullptr && source->size() <= FileRows::blockBytes)
            static_cast<void>(source->mapWhole());  // unmapped, the rows are read as usual
    }
    return false;
}

bool Picture::holdAllRows()
{
    // A file that can be mapped is read where it lies: no buffer to fill,
    // and none of the fresh memory that the system must clear first.
    if (!rowsInFile() || source->memory() != nullptr || source->mapped() != nullptr || !source->mapWhole())
        return false;
    return readRows();
}

bool Picture::readRows()
{
    if (!rowsInFile())
        return false;
    if (pixels.allocate(rowBytes() * static_cast<std::size_t>(storedHeight()))) {
        sayTooLarge(sourceName, storedWidth(), storedHeight());
        return true;
    }
    if (readStoredRows(*source, rowsInSource, sourceName, pixels.data()))
        return true;
    source.reset();
    return false;
}
