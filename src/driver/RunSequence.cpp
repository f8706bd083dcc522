// The run sequence: check the names, load, transform, write the output (and
// with -8 the palette file beside it).
#include "driver/RunSequence.h"

#include <cstdio>

#include "driver/CommandLine.h"
#include "driver/HelpAndVersion.h"
#include "driver/RunChecks.h"
#include "driver/Usage.h"
#include "files/RunFiles.h"
#include "files/TargetFile.h"
#include "gp32/CSourceWriter.h"
#include "gp32/IndexedPicture.h"
#include "gp32/IndexedWriter.h"
#include "gp32/PaletteMapping.h"
#include "gp32/PaletteWriter.h"
#include "gp32/RawWriter.h"
#include "gp32/SharedPalette.h"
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

// The index stream against the palette of --use-palette, read only now, so
// that its messages follow the source's; then the palette file, when asked
// for, of the palette used. Nothing is written unless every pixel found its
// entry.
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
    bool failed = mapped.saveIndexed(settings.targetName, settings.runLength);
    if (settings.paletteName != nullptr)
        failed = mapped.savePalette(settings.paletteName) || failed;
    return failed;
}

// The index stream, then the palette file when one was asked for; the
// palette step runs whatever became of the index stream. A palettized
// picture's own indices are written as they stand, whatever the key.
[[nodiscard]] bool saveIndexedOutputs(const Picture& picture, const RunSettings& settings, const ColorKey& key)
{
    if (settings.usePaletteName != nullptr)
        return saveMappedOutputs(picture, settings, key);
    bool failed;
    if (picture.palettized) {
        messages::alreadyPalettized();
        PictureView view(picture);
        failed = saveIndexed(settings.targetName, settings.runLength, view);
        if (settings.paletteName != nullptr)
            failed = savePalette(settings.paletteName, picture.palette.get()) || failed;
        return failed;
    }
    IndexedPicture built;
    PictureView counted(picture);
    const Palettizing palettizing = palettizePicture(counted, settings.sourceName, built, key);
    if (palettizing == Palettizing::unreadable)
        return true;
    if (palettizing == Palettizing::refused) {
        refuseIndexedOutputs(picture, settings);
        return true;
    }
    failed = built.saveIndexed(settings.targetName, settings.runLength);
    if (settings.paletteName != nullptr)
        failed = built.savePalette(settings.paletteName) || failed;
    return failed;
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
    if (refuseBadArrayName(settings) || refuseBadColorKey(settings, key) || refuseClashingFiles(settings) ||
        refusePlantedLinks(settings))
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
        return saveIndexedOutputs(picture, settings, key) ? failure : success;
    PictureView view(picture);
    // The C source has no alpha for a key to clear.
    const bool failed = settings.arrayName != nullptr ? saveCSource(settings.targetName, settings.arrayName, view)
                                                      : saveGp32(settings.targetName, view, key);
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
