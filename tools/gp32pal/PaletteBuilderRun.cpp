// The run of gp32pal: every check before any source is read, then the
// sources in turn, then the one output.
#include "gp32pal/PaletteBuilderRun.h"

#include <cstdio>
#include <memory>
#include <new>

#include "driver/HelpAndVersion.h"
#include "driver/RunChecks.h"
#include "files/SameFile.h"
#include "files/TargetFile.h"
#include "gp32/ColorCount.h"
#include "gp32/ColorKey.h"
#include "gp32/PaletteWriter.h"
#include "gp32/SharedColorCounts.h"
#include "gp32/SharedPaletteBuilder.h"
#include "gp32pal/PalArguments.h"
#include "gp32pal/PalUsage.h"
#include "messages/Messages.h"
#include "picture/Picture.h"
#include "picture/PictureView.h"
#include "picture/Transforms.h"

namespace {

constexpr int success = 0;
constexpr int failure = 1;

// The palette may not be written over a picture it is made from, into the
// messages, nor through a link another user may have planted in a shared
// folder: the same refusals as gp32conv's outputs.
[[nodiscard]] bool refuseClashingFiles(int argc, const char* const argv[], const char* paletteName)
{
    PalArguments arguments(argc, argv);
    for (PalArgument argument; arguments.next(argument);) {
        if (argument.kind == PalArgument::Kind::source && namesOneFile(paletteName, argument.text)) {
            messages::sameFile(paletteName, argument.text);
            return true;
        }
    }
    if (isStandardOutput(paletteName)) {
        messages::isStandardOutput(paletteName);
        return true;
    }
    if (leadsThroughPlantedLink(paletteName)) {
        messages::plantedLink(paletteName);
        return true;
    }
    return false;
}

// Each source read as gp32conv reads it, its pixels taken in gp32conv's
// default order (top row first); true when one is refused or unreadable, or
// the colours overflow the palette, after the message. The sources after
// such a one are not read. With `counts` (--reduce), every colour of every
// source is counted too, and too many colours end nothing.
[[nodiscard]] bool gatherColors(int argc, const char* const argv[], const ColorKey& key,
                                SharedPaletteBuilder& builder, SharedColorCounts* counts)
{
    PalArguments arguments(argc, argv);
    for (PalArgument argument; arguments.next(argument);) {
        if (argument.kind != PalArgument::Kind::source)
            continue;
        Picture picture;
        if (picture.loadBitmap(argument.text))
            return true;
        applyTransformList(picture, nullptr);
        if (!builder.overflowed()) {
            PictureView view(picture);
            if (builder.addPicture(view, key))
                return true;
        }
        if (counts == nullptr) {
            if (builder.overflowed()) {
                messages::tooManySharedColors();
                return true;
            }
            continue;
        }
        bool full = false;
        if (counts->addPicture(picture, key, full))
            return true;
        // Far past any set of pictures (2^40 pixels): said as memory.
        if (full) {
            messages::noMemoryForReduction();
            return true;
        }
    }
    return false;
}

// The palette of the gathered colours: with --reduce, when they need more
// than `colors` entries, one reduced over all of them. True when it could
// not be had or written (message printed).
[[nodiscard]] bool savePalette(const char* paletteName, const SharedPaletteBuilder& builder,
                               const SharedColorCounts* counts, int colors)
{
    Gp32Color palette[paletteEntryCount];
    const int entryCount = builder.finish(palette);
    if (counts == nullptr || (!builder.overflowed() && entryCount <= colors)) {
        messages::sharedPaletteBuilt(entryCount);
        return saveGp32PaletteFile(paletteName, palette);
    }
    ChosenPalette chosen;
    Psnr psnr;
    if (counts->reduce(colors, chosen, psnr)) {
        messages::noMemoryForReduction();
        return true;
    }
    messages::sharedPaletteReduced(chosen.entryCount, psnr);
    return saveGp32PaletteFile(paletteName, chosen.palette);
}

int buildPalette(int argc, const char* const argv[])
{
    if (argc <= 1) {
        messages::sourceNotNamed();
        return failure;
    }
    if (answerHelpOrVersion(argc, argv, "gp32pal", paletteBuilderUsage()) == FirstArgument::helpOrVersion)
        return statusOfAnswer();
    const PalSettings settings = scanPalArguments(argc, argv);
    if (refuseMissingValue(settings.valueMissingFor, settings.longValueMissingFor))
        return failure;
    if (settings.sourceCount == 0) {
        messages::sourceNotNamed();
        return failure;
    }
    if (settings.paletteName == nullptr) {
        messages::targetNotNamed();
        return failure;
    }
    if (settings.colorsText != nullptr && !settings.reduce)
        messages::colorsWithoutReduce();
    ColorKey key;
    if (settings.keyText != nullptr && ColorKey::parse(settings.keyText, key)) {
        messages::notAColorKey(settings.keyText);
        return failure;
    }
    int colors = paletteEntryCount;
    if (settings.colorsText != nullptr && parseColorCount(settings.colorsText, colors)) {
        messages::notAColorCount(settings.colorsText);
        return failure;
    }
    if (refuseClashingFiles(argc, argv, settings.paletteName))
        return failure;

    SharedPaletteBuilder builder;
    std::unique_ptr<SharedColorCounts> counts;
    if (settings.reduce) {
        counts.reset(new (std::nothrow) SharedColorCounts);
        if (!counts || counts->allocate()) {
            messages::noMemoryForReduction();
            return failure;
        }
    }
    if (gatherColors(argc, argv, key, builder, counts.get()))
        return failure;
    return savePalette(settings.paletteName, builder, counts.get(), colors) ? failure : success;
}

}  // namespace

int runPaletteBuilder(int argc, const char* const argv[])
{
    const int status = buildPalette(argc, argv);
    std::fflush(stdout);
    return status;
}
