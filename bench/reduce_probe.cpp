// Stands in for gp32conv's colour reduction until its options exist: loads a
// picture with the converter's reader, upright, reduces it to at most N
// entries (histogram, choice, nearest entries, or error diffusion onto
// them), and prints the PSNR and how long each step took. With --compare it
// prints the PSNR of another tool's result instead, its colours cut to
// GP32 colours, against the source. bench/reduce_quality.sh runs it.
//
//   reduce_probe [--colors N] [--dither] [-o INDEXES] PICTURE
//   reduce_probe --compare SOURCE RESULT
//
// The last line is "psnr P decibels D ..." for the script to read: P as
// the converter prints it, D to a thousandth.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "gp32/ColorDecoder.h"
#include "gp32/ColorHistogram.h"
#include "gp32/DitherTargets.h"
#include "gp32/ErrorDiffusion.h"
#include "gp32/IndexedWriter.h"
#include "gp32/NearestEntry.h"
#include "gp32/PaletteChooser.h"
#include "gp32/PixelRuns.h"
#include "gp32/Psnr.h"
#include "picture/Picture.h"
#include "picture/PictureView.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Calls each(pixels, count, pixelBytes) for the picture's pixels, upright,
// a run at a time (see ColorDecoder::forEachRun()). True when the rows could
// not be read.
template <typename Each>
bool forEachRun(const Picture& picture, PixelColor* scratch, std::size_t scratchCount, Each&& each)
{
    PictureView view(picture);
    const ColorDecoder decoder(view.format());
    const std::size_t width = static_cast<std::size_t>(view.width());
    return forEachBlock(view, [] { return true; }, [&](const RowBlock& block) {
        forEachRun(block, view.rowBytes(), width, [&](const std::uint8_t* pixels, std::size_t count) {
            decoder.forEachRun(pixels, count, scratch, scratchCount, each);
        });
    });
}

// The same, one row of colours at a time, for the diffusion.
template <typename Each>
bool forEachRow(const Picture& picture, PixelColor* row, Each&& each)
{
    PictureView view(picture);
    const ColorDecoder decoder(view.format());
    const std::size_t width = static_cast<std::size_t>(view.width());
    return forEachBlock(view, [] { return true; }, [&](const RowBlock& block) {
        for (std::size_t k = 0; k < block.count; ++k) {
            decoder.decode(block.first + static_cast<std::ptrdiff_t>(k) * block.stride, width, row);
            each(row, width);
        }
    });
}

// The PSNR to a thousandth, for the bench to compare tools that print the
// same tenth.
void formatDecibels(const MappingTotals& totals, char (&text)[32])
{
    if (totals.squaredError == 0) {
        std::snprintf(text, sizeof text, "inf");
        return;
    }
    std::snprintf(text, sizeof text, "%.3f",
                  10 * std::log10(195075.0 * double(totals.pixels) / double(totals.squaredError)));
}

int reduce(const char* path, int colors, bool dither, const char* indexPath)
{
    const Clock::time_point start = Clock::now();
    Picture picture;
    if (picture.loadBitmap(path))
        return 1;
    // A plain bitmap's rows stay in its file and are read once for each
    // pass, a block at a time: only the index bytes are held whole.
    const double loaded = secondsSince(start);
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const std::size_t total = picture.pixelCount();

    // Rows whole for the diffusion, blocks of 4096 otherwise.
    const std::size_t chunk = dither ? width : 4096;
    std::unique_ptr<PixelColor[]> buffer(new (std::nothrow) PixelColor[chunk > 0 ? chunk : 1]);
    std::unique_ptr<ColorHistogram> histogram(new (std::nothrow) ColorHistogram);
    std::unique_ptr<NearestEntry> mapper(new (std::nothrow) NearestEntry);
    PixelBuffer indices;
    if (!buffer || !histogram || histogram->allocate() || !mapper || mapper->allocate() || indices.allocate(total)) {
        std::fprintf(stderr, "reduce_probe: out of memory\n");
        return 1;
    }

    const Clock::time_point counting = Clock::now();
    bool tooMany = false;
    if (forEachRun(picture, buffer.get(), chunk, [&](const std::uint8_t* run, std::size_t n, int pixelBytes) {
            tooMany = histogram->add(run, n, pixelBytes) || tooMany;
        }) || tooMany)
        return 1;
    const double counted = secondsSince(counting);

    const Clock::time_point choosing = Clock::now();
    ChosenPalette chosen;
    if (choosePalette(*histogram, colors, histogram->sawTransparent(), chosen)) {
        std::fprintf(stderr, "reduce_probe: out of memory\n");
        return 1;
    }
    const double chose = secondsSince(choosing);

    const Clock::time_point mapping = Clock::now();
    mapper->reset(chosen.palette, chosen.firstColor, chosen.entryCount);
    MappingTotals totals;
    std::uint8_t* out = indices.data();
    bool failed;
    if (dither) {
        ErrorDiffusion diffusion;
        if (diffusion.allocate(width))
            return 1;
        PaletteTarget target(*mapper, 0, totals);
        failed = forEachRow(picture, buffer.get(), [&](const PixelColor* row, std::size_t n) {
            diffusion.row(row, target, out);
            out += n;
        });
    } else {
        failed = forEachRun(picture, buffer.get(), chunk, [&](const std::uint8_t* run, std::size_t n, int pixelBytes) {
            mapper->mapRun(run, n, pixelBytes, out, 0, totals);
            out += n;
        });
    }
    if (failed)
        return 1;
    const double mapped = secondsSince(mapping);
    if (indexPath != nullptr && writeIndexStream(indexPath, indices.data(), total, false))
        return 1;

    char psnr[16], decibels[32];
    formatPsnr(psnrOf(totals.squaredError, totals.pixels), psnr);
    formatDecibels(totals, decibels);
    std::printf("psnr %s decibels %s entries %d seconds %.4f load %.4f histogram %.4f choice %.4f mapping %.4f\n", psnr,
                decibels, chosen.entryCount, secondsSince(start), loaded, counted, chose, mapped);
    return 0;
}

// The source's opaque pixels against the result's colours cut to 5 bits a
// channel and widened back.
int compare(const char* sourcePath, const char* resultPath)
{
    Picture source, result;
    if (source.loadBitmap(sourcePath) || result.loadBitmap(resultPath))
        return 1;
    if (source.width != result.width || source.height != result.height) {
        std::fprintf(stderr, "reduce_probe: %s and %s differ in size\n", sourcePath, resultPath);
        return 1;
    }
    const std::size_t total = source.pixelCount();
    std::unique_ptr<PixelColor[]> wanted(new (std::nothrow) PixelColor[total > 0 ? total : 1]);
    std::unique_ptr<PixelColor[]> got(new (std::nothrow) PixelColor[total > 0 ? total : 1]);
    std::unique_ptr<bool[]> seen(new (std::nothrow) bool[colorCellCount]());
    std::unique_ptr<PixelColor[]> chunk(new (std::nothrow) PixelColor[static_cast<std::size_t>(source.width) + 1]);
    if (!wanted || !got || !seen || !chunk)
        return 1;
    std::size_t at = 0;
    if (forEachRow(source, chunk.get(), [&](const PixelColor* row, std::size_t n) {
            std::memcpy(wanted.get() + at, row, n * sizeof(PixelColor));
            at += n;
        }))
        return 1;
    at = 0;
    if (forEachRow(result, chunk.get(), [&](const PixelColor* row, std::size_t n) {
            std::memcpy(got.get() + at, row, n * sizeof(PixelColor));
            at += n;
        }))
        return 1;
    MappingTotals totals;
    int distinct = 0;
    for (std::size_t i = 0; i < total; ++i) {
        if (wanted[i].alpha <= 128)
            continue;
        const EntryColor shown{widenChannel5(got[i].red >> 3), widenChannel5(got[i].green >> 3),
                               widenChannel5(got[i].blue >> 3)};
        totals.squaredError += static_cast<std::uint64_t>(
            squaredDistance(shown, wanted[i].red, wanted[i].green, wanted[i].blue));
        ++totals.pixels;
        const int cell = cellOf(got[i].red, got[i].green, got[i].blue);
        distinct += seen[static_cast<std::size_t>(cell)] ? 0 : 1;
        seen[static_cast<std::size_t>(cell)] = true;
    }
    char psnr[16], decibels[32];
    formatPsnr(psnrOf(totals.squaredError, totals.pixels), psnr);
    formatDecibels(totals, decibels);
    std::printf("psnr %s decibels %s colors %d\n", psnr, decibels, distinct);
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: reduce_probe [--colors N] [--dither] [-o INDEXES] PICTURE\n"
                         "       reduce_probe --compare SOURCE RESULT\n");
    return 2;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--compare") == 0)
        return compare(argv[2], argv[3]);
    int colors = 256;
    bool dither = false;
    const char* indexPath = nullptr;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--colors") == 0 && i + 1 < argc) {
            colors = std::atoi(argv[++i]);
            if (colors < 2 || colors > 256)
                return usage();
        } else if (std::strcmp(argv[i], "--dither") == 0) {
            dither = true;
        } else if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            indexPath = argv[++i];
        } else if (path == nullptr && argv[i][0] != '-') {
            path = argv[i];
        } else {
            return usage();
        }
    }
    return path != nullptr ? reduce(path, colors, dither, indexPath) : usage();
}
