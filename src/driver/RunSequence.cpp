// The run sequence: check the names, load, transform, write the output (and
// with -8 the palette file beside it).
#include "driver/RunSequence.h"

#include <cstdio>

#include "driver/CommandLine.h"
#include "driver/RunChecks.h"
#include "driver/Usage.h"
#include "files/RunFiles.h"
#include "files/TargetFile.h"
#include "gp32/CSourceWriter.h"
#include "gp32/IndexedPicture.h"
#include "gp32/IndexedWriter.h"
#include "gp32/PaletteWriter.h"
#include "gp32/RawWriter.h"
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

// The index stream, then the palette file when one was asked for; the
// palette step runs whatever became of the index stream.
[[nodiscard]] bool saveIndexedOutputs(const Picture& picture, const RunSettings& settings)
{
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
    const Palettizing palettizing = palettizePicture(counted, settings.sourceName, built);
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
    if (answerHelpOrVersion(argc, argv) == FirstArgument::helpOrVersion) {
        // Nothing printed is nothing answered: "--help > /dev/full" fails.
        const bool printed = std::fflush(stdout) == 0 && !std::ferror(stdout);
        return printed ? success : failure;
    }
    const RunSettings settings = scanArguments(argc, argv);
    if (settings.valueMissingFor != '\0') {
        messages::valueMissing(settings.valueMissingFor);
        return failure;
    }
    if (settings.longValueMissingFor != nullptr) {
        messages::longValueMissing(settings.longValueMissingFor);
        return failure;
    }
    if (settings.sourceName == nullptr) {
        messages::sourceNotNamed();
        return failure;
    }
    if (settings.targetName == nullptr) {
        messages::targetNotNamed();
        return failure;
    }
    noteIdleOptions(settings);
    if (refuseBadArrayName(settings) || refuseClashingFiles(settings) || refusePlantedLinks(settings))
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
        return saveIndexedOutputs(picture, settings) ? failure : success;
    PictureView view(picture);
    const bool failed = settings.arrayName != nullptr ? saveCSource(settings.targetName, settings.arrayName, view)
                                                      : saveGp32(settings.targetName, view);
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
