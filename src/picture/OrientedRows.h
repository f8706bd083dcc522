// The rows of a picture in output order, handed out a block at a time, so
// that a writer never needs the turned or mirrored picture whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "picture/Orientation.h"
#include "picture/RowSource.h"

// `count` rows of the output, each `rowBytes` long; row k starts at
// first + k * stride. The stride may be negative, and larger than a row.
struct RowBlock {
    const std::uint8_t* first = nullptr;
    std::ptrdiff_t stride = 0;
    std::size_t count = 0;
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
