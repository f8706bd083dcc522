// Where the stored rows of a picture come from when a writer asks for them:
// the picture's own buffer, or the source that still holds them.
#pragma once

#include <cstddef>
#include <cstdint>

class RowSource {
public:
    virtual ~RowSource() = default;
    // Makes stored rows [first, first + count) readable: `rows` points to
    // row `first`, `stride` goes from a row to the next. True when they could
    // not be had, after the message; asking for more than rowsPerFetch() rows
    // at once is such a failure.
    [[nodiscard]] virtual bool fetch(std::size_t first, std::size_t count, const std::uint8_t*& rows,
                                     std::ptrdiff_t& stride) = 0;
    // How many rows one fetch may ask for; a fetch may ask for fewer. A
    // transposing orientation fetches every row at once, so its source must
    // hold them all (see Picture::holdAllRows()).
    virtual std::size_t rowsPerFetch() const = 0;
    // Runs work(context), which reads rows that fetch() gave; true when they
    // could not be read after all (message printed). Rows mapped from a file
    // that another program cuts short meanwhile fail here.
    [[nodiscard]] virtual bool read(void (*work)(void*), void* context)
    {
        work(context);
        return false;
    }
};

// Stored rows that lie in memory, `stride` bytes apart (negative when the
// rows lie from the last one back, as in a top-down file held whole).
class RowsInMemory final : public RowSource {
public:
    RowsInMemory(const std::uint8_t* bytes, std::ptrdiff_t stride, std::size_t rowCount)
        : bytes_(bytes), stride_(stride), rowCount_(rowCount)
    {
    }
    [[nodiscard]] bool fetch(std::size_t first, std::size_t count, const std::uint8_t*& rows,
                             std::ptrdiff_t& stride) override;
    std::size_t rowsPerFetch() const override { return rowCount_ > 0 ? rowCount_ : 1; }

private:
    const std::uint8_t* bytes_;
    std::ptrdiff_t stride_;
    std::size_t rowCount_;
};

// Rows that a reader left in the source, to be read only as they are
// written.
class RowsInSource : public RowSource {
public:
    // Makes every row fetchable at once where they lie, without a copy (a
    // mapped file, a source held in memory). True when that cannot be done:
    // readAll() then copies them out.
    [[nodiscard]] virtual bool holdInPlace() = 0;
    // Copies every stored row, the first stored row first and no gap between
    // rows, into `into`. True when they could not be read (message printed).
    [[nodiscard]] virtual bool readAll(std::uint8_t* into) = 0;
};
