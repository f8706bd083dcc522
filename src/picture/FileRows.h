// The stored rows of a plain bitmap, left in its file and read a block at a
// time in whatever order they are asked for, into one buffer used again for
// every block: the picture never lives in memory whole. A source held in
// memory (a pipe) or mapped (for a turn, which needs every row at once) is
// read where it lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "files/SourceFile.h"
#include "picture/RowSource.h"
#include "picture/StoredRows.h"

class FileRows final : public RowsInSource {
public:
    // About 1 MiB a read: large enough that the system's cost per read is
    // small beside the copy, small enough to stay in the second-level cache
    // while the block is converted. A row longer than that is read alone.
    static constexpr std::size_t blockBytes = std::size_t{1} << 20;

    // Takes the source over; `layout` says where the rows lie in it, `path`
    // names it in the messages.
    FileRows(SourceFile&& source, const StoredRows& layout, const char* path);

    [[nodiscard]] bool fetch(std::size_t first, std::size_t count, const std::uint8_t*& rows,
                             std::ptrdiff_t& stride) override;
    std::size_t rowsPerFetch() const override;
    [[nodiscard]] bool read(void (*work)(void*), void* context) override;
    [[nodiscard]] bool holdInPlace() override;
    [[nodiscard]] bool readAll(std::uint8_t* into) override;

private:
    bool rowsLieInMemory() const { return source_.memory() != nullptr || source_.mapped() != nullptr; }

    SourceFile source_;
    StoredRows layout_;
    const char* path_;
    std::unique_ptr<std::uint8_t[]> block_;
};
