// The run sequence: check the names, load, transform, write the output (and
// with -8 the palette file beside it).
#include "driver/RunSequence.h"

#include <cstdio>
#include <utility>

#include "driver/CommandLine.h"
#include "driver/HelpAndVersion.h"
#include "driver/RunChecks.h"
#include "driver/Usage.h"
#include "files/RunFiles.h"
#include "files/TargetFile.h"
#include "gp32/CSourceWriter.h"
#include "gp32/ColorReduction.h"
#include "gp32/DitheredWriters.h"
#include "gp32/IndexedPicture.h"
#include "gp32/IndexedWriter.h"
#include "gp32/NearestPaletteMapping.h"
#include "gp32/PaletteMapping.h"
#include "gp32/PaletteWriter.h"
#include "gp32/RawWriter.h"
#include "gp32/SharedPalette.h"
#include "gp32/UprightColors.h"
#include "messages/Messages.h"
#include "picture/Picture.h"
#include "picture/PictureView.h"
#include "picture/Transforms.h"

namespace {

constexpr int success = 0;
constexpr int failure = 1;

// A picture left without a palette gets no index stream and no palette
// file; what each output would have met is said in their order, and nothing
// is created to find it out.
void refuseIndexedOutputs(const Picture& picture, const RunSettings& settings)
{
    int error = 0;
    if (targetCannotBeMade(settings.targetName, error))
        messages::targetCannotOpen(settings.targetName);
    else if (picture.bitsPerPixel != 24)
        // A 24-bit picture is the usual case and needs no second complaint.
        messages::noPaletteForIndices();
    if (settings.paletteName != nullptr)
        messages::cannotSavePalette();
}

// Index bytes and a palette made for the run: the index stream, then the
// palette file when one was asked for; the palette step runs whatever
// became of the index stream.
[[nodiscard]] bool saveBuiltOutputs(const IndexedPicture& built, const RunSettings& settings)
{
    bool failed = built.saveIndexed(settings.targetName, settings.runLength);
    if (settings.paletteName != nullptr)
        failed = built.savePalette(settings.paletteName) || failed;
    return failed;
}

// No memory for the index bytes of -8: said as the palettizing step says it.
void refuseWithoutMemory(const Picture& picture, const RunSettings& settings)
{
    messages::cannotPalettize();
    messages::noMemoryForIndices(picture.width, picture.height);
    refuseIndexedOutputs(picture, settings);
}

// The index bytes of the upright picture (see valuesHeldUpright()) as the
// index stream, in the output's order, then the palette file when one was
// asked for; the palette step runs whatever became of the index stream.
[[nodiscard]] bool saveUprightIndices(const Picture& picture, const RunSettings& settings, PixelBuffer&& indices,
                                      const Gp32Color (&palette)[paletteEntryCount])
{
    const Picture held = valuesHeldUpright(picture, std::move(indices), 8, WordChannels::fiveFiveFive());
    PictureView view(held);
    bool failed = saveIndexed(settings.targetName, settings.runLength, view);
    if (settings.paletteName != nullptr)
        failed = saveGp32PaletteFile(settings.paletteName, palette) || failed;
    return failed;
}

// --use-palette with --reduce, once a colour was found that no entry holds:
// such colours take the nearest entry.
[[nodiscard]] bool saveNearestMappedOutputs(const Picture& picture, const RunSettings& settings,
                                            const ColorKey& key, const SharedPalette& shared)
{
    PixelBuffer indices;
    Psnr psnr;
    switch (mapOntoNearestEntries(picture, shared, key, settings.dither, indices, psnr)) {
    case NearestMapping::mapped:
        break;
    case NearestMapping::noMemory:
        messages::noMemoryForIndices(picture.width, picture.height);
        return true;
    case NearestMapping::unreadable:
        return true;
    }
    messages::mappedOntoPaletteApproximately(settings.usePaletteName, psnr);
    return saveUprightIndices(picture, settings, std::move(indices), shared.entries);
}

// The index stream against the palette of --use-palette, read only now, so
// that its messages follow the source's; then the palette file, when asked
// for, of the palette used. Nothing is written unless every pixel found its
// entry, or, with --reduce, the nearest one.
[[nodiscard]] bool saveMappedOutputs(const Picture& picture, const RunSettings& settings, const ColorKey& key)
{
    SharedPalette shared;
    if (loadSharedPalette(settings.usePaletteName, shared))
        return true;
    IndexedPicture mapped;
    PictureView view(picture);
    UnmatchedPixel unmatched;
    switch (mapOntoPalette(view, shared, key, mapped, unmatched)) {
    case Mapping::mapped:
        break;
    case Mapping::unmatched:
        // A palette of no entry at all has none to come nearest either.
        if (settings.reduce && shared.entryCount > 0)
            return saveNearestMappedOutputs(picture, settings, key, shared);
        messages::colorNotInPalette(settings.sourceName, unmatched.color, unmatched.x, unmatched.y,
                                    settings.usePaletteName);
        return true;
    case Mapping::noMemory:
        messages::noMemoryForIndices(picture.width, picture.height);
        return true;
    case Mapping::unreadable:
        return true;
    }
    messages::mappedOntoPalette(settings.usePaletteName);
    return saveBuiltOutputs(mapped, settings);
}

// -8 --reduce on a picture without a palette: the exact palette when its
// colours fit in `colors` entries, byte for byte what -8 alone gives, and
// otherwise a reduced one.
[[nodiscard]] bool saveReducedOutputs(const Picture& picture, const RunSettings& settings, const ColorKey& key,
                                      int colors)
{
    IndexedPicture built;
    PictureView counted(picture);
    switch (countPictureColors(counted, built, key)) {
    case ColorCounting::counted:
        if (built.entryCount > colors)
            break;
        messages::palettized(built.entryCount);
        return saveBuiltOutputs(built, settings);
    case ColorCounting::tooMany:
        break;
    case ColorCounting::noMemory:
        refuseWithoutMemory(picture, settings);
        return true;
    case ColorCounting::unreadable:
        return true;
    }
    // The exact pass's index bytes are as many as the reduction needs.
    ReducedPicture reduced;
    reduced.indices = std::move(built.indices);
    switch (reducePicture(picture, key, colors, settings.dither, reduced)) {
    case Reduction::reduced:
        break;
    case Reduction::noMemory:
        refuseWithoutMemory(picture, settings);
        return true;
    case Reduction::unreadable:
        return true;
    }
    messages::reduced(reduced.chosen.entryCount, reduced.psnr);
    return saveUprightIndices(picture, settings, std::move(reduced.indices), reduced.chosen.palette);
}

// The index stream, then the palette file when one was asked for; the
// palette step runs whatever became of the index stream. A palettized
// picture's own indices are written as they stand, whatever the key and
// --reduce.
[[nodiscard]] bool saveIndexedOutputs(const Picture& picture, const RunSettings& settings, const ColorKey& key,
                                      int colors)
{
    if (settings.usePaletteName != nullptr)
        return saveMappedOutputs(picture, settings, key);
    if (picture.palettized) {
        messages::alreadyPalettized();
        PictureView view(picture);
        bool failed = saveIndexed(settings.targetName, settings.runLength, view);
        if (settings.paletteName != nullptr)
            failed = savePalette(settings.paletteName, picture.palette.get()) || failed;
        return failed;
    }
    if (settings.reduce)
        return saveReducedOutputs(picture, settings, key, colors);
    IndexedPicture built;
    PictureView counted(picture);
    const Palettizing palettizing = palettizePicture(counted, settings.sourceName, built, key);
    if (palettizing == Palettizing::unreadable)
        return true;
    if (palettizing == Palettizing::refused) {
        refuseIndexedOutputs(picture, settings);
        return true;
    }
    return saveBuiltOutputs(built, settings);
}

int convert(int argc, const char* const argv[])
{
    if (argc <= 1) {
        messages::sourceNotNamed();
        return failure;
    }
    if (answerHelpOrVersion(argc, argv, "gp32conv", converterUsage()) == FirstArgument::helpOrVersion)
        return statusOfAnswer();
    const RunSettings settings = scanArguments(argc, argv);
    if (refuseMissingValue(settings.valueMissingFor, settings.longValueMissingFor))
        return failure;
    if (settings.sourceName == nullptr) {
        messages::sourceNotNamed();
        return failure;
    }
    if (settings.targetName == nullptr) {
        messages::targetNotNamed();
        return failure;
    }
    noteIdleOptions(settings);
    ColorKey key;
    int colors = paletteEntryCount;
    if (refuseBadArrayName(settings) || refuseBadColorKey(settings, key) || refuseBadColorCount(settings, colors) ||
        refuseClashingFiles(settings) || refusePlantedLinks(settings))
        return failure;

    Picture picture;
    if (picture.loadBitmap(settings.sourceName))
        return failure;
    applyTransformList(picture, settings.transformList);
    // Rows kept as rows are read from the file as they are written; a turn
    // gathers each output row from every stored row, so it needs them all.
    if (picture.orientation.transposed && picture.holdAllRows())
        return failure;

    if (settings.indexedMode)
        return saveIndexedOutputs(picture, settings, key, colors) ? failure : success;
    // A palette's colours are taken as its author chose them: they are
    // written as they stand, dithered or not.
    const bool dithered = settings.dither && !picture.palettized;
    bool failed;
    if (settings.arrayName != nullptr) {
        // The C source has no alpha for a key to clear.
        if (dithered) {
            failed = saveDitheredCSource(settings.targetName, settings.arrayName, picture);
        } else {
            PictureView view(picture);
            failed = saveCSource(settings.targetName, settings.arrayName, view);
        }
    } else if (dithered) {
        failed = saveDitheredGp32(settings.targetName, picture, key);
    } else {
        PictureView view(picture);
        failed = saveGp32(settings.targetName, view, key);
    }
    return failed ? failure : success;
}

}  // namespace

int runConverter(int argc, const char* const argv[])
{
    const RunFiles files;
    const int status = convert(argc, argv);
    std::fflush(stdout);
    return status;
}
