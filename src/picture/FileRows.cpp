// Stored rows from the file, a block at a time.
#include "picture/FileRows.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

#include "files/MappedRead.h"
#include "messages/Messages.h"
#include "picture/StoredRowReader.h"

FileRows::FileRows(SourceFile&& source, const StoredRows& layout, const char* path)
    : source_(std::move(source)), layout_(layout), path_(path)
{
    // A file no larger than one block of rows is mapped: the system lends
    // the pages it holds already, where a read would fill fresh memory that
    // it must first clear, a page at a time, the dearest part of converting
    // a small picture. Memory stays what the block would take.
    if (source_.memory() == nullptr && source_.size() <= blockBytes)
        static_cast<void>(source_.mapWhole());  // unmapped, the rows are read as usual
}

std::size_t FileRows::rowsPerFetch() const
{
    if (rowsLieInMemory() || layout_.storedBytes == 0)
        return std::max<std::size_t>(1, layout_.rows);
    return std::max<std::size_t>(1, blockBytes / layout_.storedBytes);
}

bool FileRows::fetch(std::size_t first, std::size_t count, const std::uint8_t*& rows, std::ptrdiff_t& stride)
{
    // More rows than the block holds would be read past its end.
    if (count == 0 || count > rowsPerFetch() || count > layout_.rows || first > layout_.rows - count) {
        messages::sourceUnreadable(path_, EINVAL);
        return true;
    }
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
            const std::size_t largestFetch = std::min(rowsPerFetch(), std::max<std::size_t>(1, layout_.rows));
            block_.reset(new (std::nothrow) std::uint8_t[largestFetch * layout_.storedBytes]);
            if (!block_) {
                messages::sourceUnreadable(path_, ENOMEM);
                return true;
            }
        }
        std::size_t got = 0;
        if (source_.readAt(offset, block_.get(), bytes, got)) {
            messages::sourceUnreadable(path_, source_.lastError());
            return true;
        }
        if (got < bytes) {
            // The file shrank since its size was checked.
            messages::sourceCutShort(path_);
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
    // Any change of length fails the read, wherever the cut falls: the
    // mapping itself cannot tell a byte that was zero from one cut away.
    if (readMapped(work, context) || source_.checkUnchanged()) {
        messages::sourceCutShort(path_);
        return true;
    }
    return false;
}

bool FileRows::holdInPlace()
{
    // A file that can be mapped is read where it lies: no buffer to fill,
    // and none of the fresh memory that the system must clear first.
    if (source_.memory() != nullptr || source_.mapped() != nullptr)
        return false;
    return source_.mapWhole();
}

bool FileRows::readAll(std::uint8_t* into)
{
    return readStoredRows(source_, layout_, path_, into);
}
