// Stored rows from the file, a block at a time.
#include "picture/FileRows.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "picture/SourceMessages.h"

FileRows::FileRows(SourceFile& source, const StoredRows& layout, const char* path)
    : source_(source),
      layout_(layout),
      path_(path),
      rowsPerFetch_(source.memory() != nullptr || source.mapped() != nullptr || layout.storedBytes == 0
                        ? std::max<std::size_t>(1, layout.rows)
                        : std::max<std::size_t>(1, blockBytes / layout.storedBytes))
{
}

bool FileRows::fetch(std::size_t first, std::size_t count, const std::uint8_t*& rows, std::ptrdiff_t& stride)
{
    // Stored rows run bottom row first; a top-down file holds stored row r
    // as its file row rows - 1 - r, so the block is read from its last file
    // row and walked backwards.
    const std::size_t firstFileRow = layout_.topDown ? layout_.rows - first - count : first;
    const std::uint64_t offset = layout_.offsetOfRow(firstFileRow);
    const std::size_t storedBytes = layout_.storedBytes;
    // The last row of the file may lack its fill bytes.
    const std::size_t bytes = (count - 1) * storedBytes + layout_.pixelBytes;
    const std::uint8_t* block;
    if (source_.memory() != nullptr) {
        // The size was checked before the loading line: every pixel byte is there.
        block = source_.memory() + offset;
    } else if (source_.mapped() != nullptr) {
        // So it was, but the file may be cut short while it is read: read()
        // guards every look at these bytes.
        block = source_.mapped() + offset;
    } else {
        if (!block_) {
            // As large as a fetch can be: no more than the rows themselves.
            const std::size_t largestFetch = std::min(rowsPerFetch_, std::max<std::size_t>(1, layout_.rows));
            block_.reset(new (std::nothrow) std::uint8_t[largestFetch * layout_.storedBytes]);
            if (!block_) {
                sayUnreadable(path_, ENOMEM);
                return true;
            }
        }
        std::size_t got = 0;
        if (source_.readAt(offset, block_.get(), bytes, got)) {
            sayUnreadable(path_, source_.lastError());
            return true;
        }
        if (got < bytes) {
            // The file shrank since its size was checked.
            sayCutShort(path_);
            return true;
        }
        block = block_.get();
    }
    if (layout_.topDown) {
        rows = block + (count - 1) * storedBytes;
        stride = -static_cast<std::ptrdiff_t>(storedBytes);
    } else {
        rows = block;
        stride = static_cast<std::ptrdiff_t>(storedBytes);
    }
    return false;
}

bool FileRows::read(void (*work)(void*), void* context)
{
    if (source_.mapped() == nullptr) {
        work(context);
        return false;
    }
    if (readMapped(work, context)) {
        sayCutShort(path_);
        return true;
    }
    return false;
}
