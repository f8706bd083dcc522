// The run sequence: check the names, load, transform, write one output.
#include "driver/RunSequence.h"

#include <cstdio>

#include "console/Console.h"
#include "driver/CommandLine.h"
#include "driver/RunChecks.h"
#include "driver/Usage.h"
#include "gp32/IndexedPicture.h"
#include "picture/Picture.h"
#include "picture/Transforms.h"

namespace {

constexpr int success = 0;
constexpr int failure = 1;

// The index stream, then the palette file when one was asked for; the
// palette step runs whatever became of the index stream. `Indexed` is a
// palettized Picture, or the IndexedPicture built for one without a palette.
template <typename Indexed>
[[nodiscard]] bool saveIndexAndPalette(const Indexed& indexed, const RunSettings& settings)
{
    bool failed = indexed.saveIndexed(settings.targetName, settings.runLength);
    if (settings.paletteName != nullptr)
        failed = indexed.savePalette(settings.paletteName) || failed;
    return failed;
}

[[nodiscard]] bool saveIndexedOutputs(const Picture& picture, const RunSettings& settings)
{
    if (picture.palettized) {
        say("Already palettized. Skip PALETTIZATION sequence!\n");
        return saveIndexAndPalette(picture, settings);
    }
    IndexedPicture built;
    if (palettizePicture(picture, settings.sourceName, built)) {
        // The picture is still one without a palette, and its writers say so.
        static_cast<void>(saveIndexAndPalette(picture, settings));
        return true;
    }
    return saveIndexAndPalette(built, settings);
}

int convert(int argc, const char* const argv[])
{
    if (argc <= 1) {
        say("ERREUR : Fichier Source non sp\xE9" "cifi\xE9.");
        return failure;
    }
    if (answerHelpOrVersion(argc, argv)) {
        // Nothing printed is nothing answered: "--help > /dev/full" fails.
        const bool printed = std::fflush(stdout) == 0 && !std::ferror(stdout);
        return printed ? success : failure;
    }
    const RunSettings settings = scanArguments(argc, argv);
    if (settings.valueMissingFor != '\0') {
        say("ERREUR : Flag -%c sans valeur.\n", settings.valueMissingFor);
        return failure;
    }
    if (settings.sourceName == nullptr) {
        say("ERREUR : Fichier Source non sp\xE9" "cifi\xE9.");
        return failure;
    }
    if (settings.targetName == nullptr) {
        say("ERREUR : Fichier Cible non sp\xE9" "cifi\xE9.");
        return failure;
    }
    if (refuseBadArrayName(settings) || refuseClashingFiles(settings))
        return failure;

    Picture picture;
    if (picture.loadBitmap(settings.sourceName))
        return failure;
    if (applyTransformList(picture, settings.transformList))
        return failure;

    bool failed;
    if (settings.indexedMode)
        failed = saveIndexedOutputs(picture, settings);
    else if (settings.arrayName != nullptr)
        failed = picture.saveCSource(settings.targetName, settings.arrayName);
    else
        failed = picture.saveGp32(settings.targetName);
    return failed ? failure : success;
}

}  // namespace

int runConverter(int argc, const char* const argv[])
{
    const int status = convert(argc, argv);
    std::fflush(stdout);
    return status;
}
