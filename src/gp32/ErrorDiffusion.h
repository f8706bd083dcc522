// Error diffusion (Floyd and Steinberg's weights) for any target that shows
// fewer colours than the source has: what a pixel loses when it is shown as
// the nearest colour of the target is passed on to the pixels not yet done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "gp32/CellCandidates.h"
#include "picture/PixelFormat.h"

// Rows are given one after the other, top row first, as the picture is
// shown: the even ones are walked left to right, the odd ones right to left,
// so that the error does not drift one way. In integers only.
//
// A Target says, for a pixel:
//   bool takesPart(const PixelColor&)   whether it is diffused at all (not
//                                       when transparent)
//   Value left(const PixelColor&)       its output when it is not
//   bool exact(const PixelColor&, Value&)
//                                       whether its own colour is shown as
//                                       it is, with that output
//   Value nearest(r, g, b, EntryColor& shown)
//                                       the output nearest an 8-bit colour,
//                                       and the colour it shows
// A pixel that loses nothing keeps its output and drops the error it was
// handed, so that areas of exact colours stay as they are; a pixel that is
// left out neither takes nor passes error.
class ErrorDiffusion {
public:
    // Rows of `width` pixels; true when the memory of two rows of errors
    // cannot be had (or the width is absurd).
    [[nodiscard]] bool allocate(std::size_t width)
    {
        width_ = width;
        rowIndex_ = 0;
        // Three errors a pixel and one pixel past each edge.
        if (width > SIZE_MAX / (3 * sizeof(std::int32_t)) - 2)
            return true;
        const std::size_t slots = 3 * (width + 2);
        current_.reset(new (std::nothrow) std::int32_t[slots]());
        next_.reset(new (std::nothrow) std::int32_t[slots]());
        return !current_ || !next_;
    }

    // The next row: out[x] gets the output of pixels[x].
    template <typename Target, typename Value>
    void row(const PixelColor* pixels, Target& target, Value* out)
    {
        const bool backwards = (rowIndex_++ & 1) != 0;
        const std::ptrdiff_t step = backwards ? -1 : 1;
        std::int32_t* const here = current_.get();
        std::int32_t* const below = next_.get();
        for (std::size_t i = 0; i < 3 * (width_ + 2); ++i)
            below[i] = 0;
        for (std::size_t n = 0; n < width_; ++n) {
            const std::size_t x = backwards ? width_ - 1 - n : n;
            const PixelColor pixel = pixels[x];
            // Slot x + 1 holds pixel x; slots 0 and width + 1 take what
            // falls off the edges.
            std::int32_t* const error = here + 3 * (x + 1);
            if (!target.takesPart(pixel)) {
                out[x] = target.left(pixel);
                continue;
            }
            const std::int32_t own[3] = {pixel.red, pixel.green, pixel.blue};
            Value value;
            if (target.exact(pixel, value)) {
                out[x] = value;
                continue;
            }
            std::int32_t wanted[3];
            for (int c = 0; c < 3; ++c) {
                const std::int32_t sum = own[c] * 16 + error[c];
                wanted[c] = sum < 0 ? 0 : sum > 255 * 16 ? 255 * 16 : sum;
            }
            EntryColor shown;
            out[x] = target.nearest(static_cast<std::uint8_t>((wanted[0] + 8) / 16),
                                    static_cast<std::uint8_t>((wanted[1] + 8) / 16),
                                    static_cast<std::uint8_t>((wanted[2] + 8) / 16), shown);
            const std::int32_t shownChannels[3] = {shown.red, shown.green, shown.blue};
            std::int32_t* const ahead = error + 3 * step;
            std::int32_t* const under = below + 3 * (x + 1);
            for (int c = 0; c < 3; ++c) {
                // Truncated parts, the remainder to the last, so that the
                // error is passed on whole.
                const std::int32_t lost = wanted[c] - 16 * shownChannels[c];
                const std::int32_t seven = lost * 7 / 16, three = lost * 3 / 16, five = lost * 5 / 16;
                ahead[c] += seven;
                under[c - 3 * step] += three;
                under[c] += five;
                under[c + 3 * step] += lost - seven - three - five;
            }
        }
        current_.swap(next_);
    }

private:
    std::size_t width_ = 0;
    std::size_t rowIndex_ = 0;
    std::unique_ptr<std::int32_t[]> current_;  // errors handed to this row, in sixteenths
    std::unique_ptr<std::int32_t[]> next_;     // errors for the row below
};
