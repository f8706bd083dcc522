// The peak signal-to-noise ratio of a reduced picture against its source, as
// the converter prints it: 8-bit red, green and blue over the opaque pixels.
#pragma once

#include <cstdint>

struct Psnr {
    bool exact = true;  // no difference at all: printed "inf"
    int tenths = 0;     // else the ratio in decibels, rounded to a tenth

    double decibels() const { return tenths / 10.0; }
};

// 10 log10(255² / mean squared difference), the mean over three channels of
// `pixels` pixels whose squared differences sum to `squaredError` (each
// below 2^53). Worked out with additions, multiplications and divisions of
// doubles in a fixed order, no library logarithm: the same tenth on every
// machine.
Psnr psnrOf(std::uint64_t squaredError, std::uint64_t pixels);

// "inf", or the decibels with one decimal ("31.4"); `text` needs 16 bytes.
void formatPsnr(const Psnr& psnr, char* text);
