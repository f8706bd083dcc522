// The run of gp32pal: every check before any source is read, then the
// sources in turn, then the one output.
#include "gp32pal/PaletteBuilderRun.h"

#include <cstdio>

#include "driver/HelpAndVersion.h"
#include "driver/RunChecks.h"
#include "files/SameFile.h"
#include "files/TargetFile.h"
#include "gp32/ColorKey.h"
#include "gp32/PaletteWriter.h"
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
// such a one are not read.
[[nodiscard]] bool gatherColors(int argc, const char* const argv[], const ColorKey& key,
                                SharedPaletteBuilder& builder)
{
    PalArguments arguments(argc, argv);
    for (PalArgument argument; arguments.next(argument);) {
        if (argument.kind != PalArgument::Kind::source)
            continue;
        Picture picture;
        if (picture.loadBitmap(argument.text))
            return true;
        applyTransformList(picture, nullptr);
        PictureView view(picture);
        if (builder.addPicture(view, key))
            return true;
        if (builder.overflowed()) {
            messages::tooManySharedColors();
            return true;
        }
    }
    return false;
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
    ColorKey key;
    if (settings.keyText != nullptr && ColorKey::parse(settings.keyText, key)) {
        messages::notAColorKey(settings.keyText);
        return failure;
    }
    if (refuseClashingFiles(argc, argv, settings.paletteName))
        return failure;

    SharedPaletteBuilder builder;
    if (gatherColors(argc, argv, key, builder))
        return failure;
    Gp32Color palette[paletteEntryCount];
    messages::sharedPaletteBuilt(builder.finish(palette));
    return saveGp32PaletteFile(settings.paletteName, palette) ? failure : success;
}

}  // namespace

int runPaletteBuilder(int argc, const char* const argv[])
{
    const int status = buildPalette(argc, argv);
    std::fflush(stdout);
    return status;
}
