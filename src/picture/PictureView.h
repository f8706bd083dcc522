// What a writer sees of the picture: its rows in output order, a block at a
// time, and the format that gives their bytes a colour. Made afresh for each
// pass over the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "picture/OrientedRows.h"
#include "picture/Picture.h"
#include "picture/PixelFormat.h"

class PictureView {
public:
    // The rows come from the picture's buffer or, while they are still in the
    // source, from there; a transposing orientation needs them all at once
    // (see Picture::holdAllRows()). The view reads the picture's rows, and
    // lives no longer than the picture.
    explicit PictureView(const Picture& picture);
    // The same rows through another orientation than the picture's own
    // (uprightOrientation, for work that must not depend on -f); a
    // transposing one needs the rows held as above.
    PictureView(const Picture& picture, const Orientation& orientation);
    PictureView(const PictureView&) = delete;
    PictureView& operator=(const PictureView&) = delete;

    const PixelFormat& format() const { return format_; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    std::size_t rowBytes() const { return rows_.rowBytes(); }

    // The next rows in output order; a block of count 0 once every row was
    // given. True when they could not be had, after the message.
    [[nodiscard]] bool next(RowBlock& block) { return rows_.next(block); }

    // Runs work(context), which reads a block that next() gave; true when its
    // rows could not be read after all (message printed): they may lie in a
    // mapped file that another program cuts short meanwhile.
    [[nodiscard]] bool read(void (*work)(void*), void* context) { return rows_.read(work, context); }

private:
    static RowSource& sourceOf(const Picture& picture, std::optional<RowsInMemory>& memory);

    PixelFormat format_;
    std::int32_t width_;
    std::int32_t height_;
    std::optional<RowsInMemory> memory_;
    OrientedRows rows_;
};
