// The rows of a picture in output order, handed out a block at a time, so
// that a writer never needs the turned or mirrored picture whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "picture/Orientation.h"

// `count` rows of the output, each `rowBytes` long; row k starts at
// first + k * stride. The stride may be negative, and larger than a row.
struct RowBlock {
    const std::uint8_t* first = nullptr;
    std::ptrdiff_t stride = 0;
    std::size_t count = 0;
};

// Where the stored rows come from: the picture's own buffer, or the source
// file read a block at a time.
class RowSource {
public:
    virtual ~RowSource() = default;
    // Makes stored rows [first, first + count) readable: `rows` points to
    // row `first`, `stride` goes from a row to the next. True when they could
    // not be had, after the message.
    [[nodiscard]] virtual bool fetch(std::size_t first, std::size_t count, const std::uint8_t*& rows,
                                     std::ptrdiff_t& stride) = 0;
    // How many rows one fetch may ask for; a fetch may ask for fewer. A
    // transposing orientation fetches every row at once: its source must hold
    // them all (see Picture::holdAllRows()).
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

class OrientedRows {
public:
    // The stored picture is `storedWidth` x `storedHeight` pixels of
    // `pixelBytes` bytes. A transposing orientation needs `stored` whole in
    // memory.
    OrientedRows(RowSource& stored, std::size_t storedWidth, std::size_t storedHeight, std::size_t pixelBytes,
                 Orientation orientation);

    std::size_t width() const { return orientation_.transposed ? storedHeight_ : storedWidth_; }
    std::size_t height() const { return orientation_.transposed ? storedWidth_ : storedHeight_; }
    std::size_t rowBytes() const { return width() * pixelBytes_; }

    // The next rows in output order; a block of count 0 once every row was
    // given. True when the rows could not be had (message printed).
    [[nodiscard]] bool next(RowBlock& block);

    // Runs work(context), which reads a block that next() gave: its rows may
    // lie in a mapped file (see RowSource::read()).
    [[nodiscard]] bool read(void (*work)(void*), void* context) { return stored_.read(work, context); }

private:
    [[nodiscard]] bool nextKept(RowBlock& block);
    [[nodiscard]] bool nextTransposed(RowBlock& block);
    [[nodiscard]] bool reserveScratch(std::size_t bytes);

    RowSource& stored_;
    std::size_t storedWidth_;
    std::size_t storedHeight_;
    std::size_t pixelBytes_;
    Orientation orientation_;
    std::size_t nextRow_ = 0;  // output rows handed out so far
    std::unique_ptr<std::uint8_t[]> scratch_;
    std::size_t scratchBytes_ = 0;
};
