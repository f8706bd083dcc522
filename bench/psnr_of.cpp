// The PSNR of a reduced picture against its source, to a thousandth, for
// bench/reduce_quality.sh: the result's colours are cut to GP32 colours (5
// bits a channel, widened back), as gp32conv would convert them, and
// compared with the source's 8-bit red, green and blue over the source's
// opaque pixels (alpha above 128). Both are read with the converter's own
// reader, upright.
//
//   psnr_of SOURCE RESULT
//
// Prints "psnr P decibels D colors C": P as gp32conv prints it (one
// decimal, or inf), D to a thousandth, C the GP32 colours the result uses.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "gp32/CellCandidates.h"
#include "gp32/ColorDecoder.h"
#include "gp32/ColorHistogram.h"
#include "gp32/ColorEncoding.h"
#include "gp32/PixelRuns.h"
#include "gp32/Psnr.h"
#include "picture/Picture.h"
#include "picture/PictureView.h"
#include "picture/Transforms.h"

namespace {

// Every pixel's colour, upright, into `colors` (room for all of them).
bool readColors(Picture& picture, PixelColor* colors)
{
    applyTransformList(picture, nullptr);
    PictureView view(picture);
    const ColorDecoder decoder(view.format());
    const std::size_t width = static_cast<std::size_t>(view.width());
    std::size_t at = 0;
    return forEachBlock(view, [] { return true; }, [&](const RowBlock& block) {
        for (std::size_t k = 0; k < block.count; ++k, at += width)
            decoder.decode(block.first + static_cast<std::ptrdiff_t>(k) * block.stride, width, colors + at);
    });
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: psnr_of SOURCE RESULT\n");
        return 2;
    }
    Picture source, result;
    if (source.loadBitmap(argv[1]) || result.loadBitmap(argv[2]))
        return 1;
    if (source.width != result.width || source.height != result.height) {
        std::fprintf(stderr, "psnr_of: %s and %s differ in size\n", argv[1], argv[2]);
        return 1;
    }
    const std::size_t total = source.pixelCount();
    std::unique_ptr<PixelColor[]> wanted(new (std::nothrow) PixelColor[total > 0 ? total : 1]);
    std::unique_ptr<PixelColor[]> got(new (std::nothrow) PixelColor[total > 0 ? total : 1]);
    std::unique_ptr<bool[]> seen(new (std::nothrow) bool[colorCellCount]());
    if (!wanted || !got || !seen || readColors(source, wanted.get()) || readColors(result, got.get()))
        return 1;
    std::uint64_t squaredError = 0, pixels = 0;
    int distinct = 0;
    for (std::size_t i = 0; i < total; ++i) {
        if (wanted[i].alpha <= 128)
            continue;
        const EntryColor shown{widenChannel5(got[i].red >> 3), widenChannel5(got[i].green >> 3),
                               widenChannel5(got[i].blue >> 3)};
        squaredError += static_cast<std::uint64_t>(squaredDistance(shown, wanted[i].red, wanted[i].green, wanted[i].blue));
        ++pixels;
        const int cell = cellOf(got[i].red, got[i].green, got[i].blue);
        distinct += seen[static_cast<std::size_t>(cell)] ? 0 : 1;
        seen[static_cast<std::size_t>(cell)] = true;
    }
    char psnr[16], decibels[32];
    formatPsnr(psnrOf(squaredError, pixels), psnr);
    if (squaredError == 0)
        std::snprintf(decibels, sizeof decibels, "inf");
    else
        std::snprintf(decibels, sizeof decibels, "%.3f", 10 * std::log10(195075.0 * double(pixels) / double(squaredError)));
    std::printf("psnr %s decibels %s colors %d\n", psnr, decibels, distinct);
    return 0;
}
