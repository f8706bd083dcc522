// Rows are read many at a time: one positioned read per chunk instead of one
// per row. Bottom-up rows of whole bytes go straight into the buffer; the
// others (top-down rows, packed indices) pass through a small block on the
// way to their place.
#include "picture/StoredRowReader.h"

#include <algorithm>
#include <cstring>

#include "picture/PackedIndices.h"
#include "messages/Messages.h"

namespace {

enum class Outcome { read, cut, failed };

Outcome readExactly(SourceFile& source, std::uint64_t offset, std::uint8_t* into, std::size_t count)
{
    std::size_t got = 0;
    if (source.readAt(offset, into, count, got))
        return Outcome::failed;
    return got == count ? Outcome::read : Outcome::cut;
}

// Rows with fill are read many at a time straight into the buffer, fill
// included, and then slid down over the fill while they are still in cache:
// no second buffer.
constexpr std::size_t chunkBytes = std::size_t{256} << 10;

Outcome readInPlace(SourceFile& source, const StoredRows& layout, std::uint8_t* buffer)
{
    const std::size_t rowBytes = layout.pixelBytes;
    const std::size_t stored = layout.storedBytes;
    if (stored == rowBytes)
        return readExactly(source, layout.dataOffset, buffer, rowBytes * layout.rows);  // the whole data in one read
    const std::size_t chunkRows = std::max<std::size_t>(1, chunkBytes / stored);
    for (std::size_t row = 0; row < layout.rows;) {
        // A chunk read with its fill must end inside the buffer: k stored rows
        // need k x fill bytes beyond their own place, taken from the rows
        // after. So the last row, whose fill may be missing from the file, is
        // always read alone and without it.
        const std::size_t rowsLeft = layout.rows - row;
        const std::size_t fitting = std::min(chunkRows, rowsLeft * rowBytes / stored);
        std::uint8_t* chunk = buffer + row * rowBytes;
        if (fitting == 0) {
            const Outcome outcome = readExactly(source, layout.offsetOfRow(row), chunk, rowBytes);
            if (outcome != Outcome::read)
                return outcome;
            ++row;
            continue;
        }
        const Outcome outcome = readExactly(source, layout.offsetOfRow(row), chunk, fitting * stored);
        if (outcome != Outcome::read)
            return outcome;
        for (std::size_t r = 1; r < fitting; ++r)
            std::memmove(chunk + r * rowBytes, chunk + r * stored, rowBytes);
        row += fitting;
    }
    return Outcome::read;
}

constexpr std::size_t blockBytes = std::size_t{64} << 10;

void placeRow(const StoredRows& layout, const std::uint8_t* stored, std::size_t fileRow, std::uint8_t* buffer)
{
    std::uint8_t* row = buffer + layout.pictureRowOf(fileRow) * layout.pictureRowBytes();
    if (layout.packed())
        unpackIndices(stored, row, layout.width, layout.bitsPerPixel);
    else
        std::memcpy(row, stored, layout.pixelBytes);
}

// Rows longer than the block: whole-byte rows are read straight into their
// place, packed ones a block of bytes at a time.
Outcome readLongRows(SourceFile& source, const StoredRows& layout, std::uint8_t* buffer, std::uint8_t* block)
{
    const std::size_t perByte = layout.packed() ? std::size_t(8 / layout.bitsPerPixel) : 1;
    for (std::size_t fileRow = 0; fileRow < layout.rows; ++fileRow) {
        std::uint8_t* row = buffer + layout.pictureRowOf(fileRow) * layout.pictureRowBytes();
        const std::uint64_t offset = layout.offsetOfRow(fileRow);
        if (!layout.packed()) {
            const Outcome outcome = readExactly(source, offset, row, layout.pixelBytes);
            if (outcome != Outcome::read)
                return outcome;
            continue;
        }
        for (std::size_t done = 0; done < layout.pixelBytes; done += blockBytes) {
            const std::size_t count = std::min(blockBytes, layout.pixelBytes - done);
            const Outcome outcome = readExactly(source, offset + done, block, count);
            if (outcome != Outcome::read)
                return outcome;
            const std::size_t first = done * perByte;
            unpackIndices(block, row + first, std::min(count * perByte, layout.width - first), layout.bitsPerPixel);
        }
    }
    return Outcome::read;
}

Outcome readThroughBlock(SourceFile& source, const StoredRows& layout, std::uint8_t* buffer)
{
    std::uint8_t block[blockBytes];
    if (layout.storedBytes > blockBytes)
        return readLongRows(source, layout, buffer, block);
    const std::size_t rowsPerBlock = blockBytes / layout.storedBytes;
    for (std::size_t fileRow = 0; fileRow < layout.rows;) {
        const std::size_t count = std::min(rowsPerBlock, layout.rows - fileRow);
        // Not the fill of the block's last row, which the file may lack.
        const std::size_t bytes = (count - 1) * layout.storedBytes + layout.pixelBytes;
        const Outcome outcome = readExactly(source, layout.offsetOfRow(fileRow), block, bytes);
        if (outcome != Outcome::read)
            return outcome;
        for (std::size_t i = 0; i < count; ++i)
            placeRow(layout, block + i * layout.storedBytes, fileRow + i, buffer);
        fileRow += count;
    }
    return Outcome::read;
}

}  // namespace

bool readStoredRows(SourceFile& source, const StoredRows& layout, const char* path, std::uint8_t* buffer)
{
    if (layout.empty())
        return false;
    const Outcome outcome = !layout.packed() && !layout.topDown ? readInPlace(source, layout, buffer)
                                                                 : readThroughBlock(source, layout, buffer);
    if (outcome == Outcome::failed)
        messages::sourceUnreadable(path, source.lastError());
    else if (outcome == Outcome::cut)
        messages::sourceCutShort(path);
    return outcome != Outcome::read;
}
