/*
 * Turns scanned settings into a go or no-go before files are opened. Each refusal prints its own
 * message and returns true, so a caller can join the checks with || and stop at the first
 * complaint. The file checks go through small helpers that pair one test with its message, and
 * they leave the palette names out unless indexedMode is set. Noting idle options is the
 * exception: it refuses nothing.
 */
#include "driver/RunChecks.h"

#include <cstdio>

#include "files/SameFile.h"
#include "files/TargetFile.h"
#include "gp32/ColorCount.h"
#include "messages/Messages.h"

namespace {

bool isLetterOrUnderscore(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Keywords are not looked for: the compiler names those plainly enough.
bool isCIdentifier(const char* name)
{
    // An empty name fails here, since its first character is the terminator, so the loop below may
    // start at name + 1.
    if (!isLetterOrUnderscore(name[0]))
        return false;
    for (const char* c = name + 1; *c != '\0'; ++c)
        if (!isLetterOrUnderscore(*c) && !(*c >= '0' && *c <= '9'))
            return false;
    return true;
}

[[nodiscard]] bool refuseSameFile(const char* output, const char* other)
{
    if (!namesOneFile(output, other))
        return false;
    messages::sameFile(output, other);
    return true;
}

[[nodiscard]] bool refuseStandardOutput(const char* output)
{
    if (!isStandardOutput(output))
        return false;
    messages::isStandardOutput(output);
    return true;
}

[[nodiscard]] bool refusePlantedLink(const char* output)
{
    if (!leadsThroughPlantedLink(output))
        return false;
    messages::plantedLink(output);
    return true;
}

}  // namespace

bool refuseMissingValue(char letter, const char* longOption)
{
    // The letter is looked at first; '\0' together with nullptr means no option lacked its value.
    if (letter != '\0')
        messages::valueMissing(letter);
    else if (longOption != nullptr)
        messages::longValueMissing(longOption);
    else
        return false;
    return true;
}

void noteIdleOptions(const RunSettings& settings)
{
    // The tests are independent, so one run can get several notices: -r with --colors 16 and
    // nothing else gives two, the first about -r and the last about --colors.
    if (settings.runLength && !settings.indexedMode)
        messages::runLengthWithoutIndices();
    if (settings.paletteName != nullptr && !settings.indexedMode)
        messages::paletteFileWithoutIndices();
    if (settings.usePaletteName != nullptr && !settings.indexedMode)
        messages::usePaletteWithoutIndices();
    if (settings.arrayName != nullptr && settings.indexedMode)
        messages::arrayNameWithIndices();
    if (settings.reduce && !settings.indexedMode)
        messages::reduceWithoutIndices();
    if (settings.colorsText != nullptr && !settings.reduce)
        messages::colorsWithoutReduce();
}

bool refuseBadArrayName(const RunSettings& settings)
{
    // With -8 the name is idle and passes whatever it is; without -8, "2x" is refused for its
    // leading digit.
    if (settings.indexedMode || settings.arrayName == nullptr || isCIdentifier(settings.arrayName))
        return false;
    messages::notACIdentifier(settings.arrayName);
    return true;
}

bool refuseBadColorKey(const RunSettings& settings, ColorKey& key)
{
    // parse() returns true on failure. Without --key it is not called, and the caller's key stays
    // as it was.
    if (settings.keyText == nullptr || !ColorKey::parse(settings.keyText, key))
        return false;
    messages::notAColorKey(settings.keyText);
    return true;
}

bool refuseBadColorCount(const RunSettings& settings, int& colors)
{
    // As with the key, true from the parser means the text was refused.
    if (settings.colorsText == nullptr || !parseColorCount(settings.colorsText, colors))
        return false;
    messages::notAColorCount(settings.colorsText);
    return true;
}

bool refuseClashingFiles(const RunSettings& settings)
{
    // The palette file is only written, and --use-palette's file only read,
    // with -8; otherwise their names are idle.
    const char* palette = settings.indexedMode ? settings.paletteName : nullptr;
    const char* usedPalette = settings.indexedMode ? settings.usePaletteName : nullptr;
    if (refuseSameFile(settings.targetName, settings.sourceName))
        return true;
    // The first pair that matches speaks and ends the check: with -8, "-i a -o b -pgp32 b" passes
    // the two tests against a, then is refused for b.
    if (palette != nullptr &&
        (refuseSameFile(palette, settings.sourceName) || refuseSameFile(palette, settings.targetName)))
        return true;
    // The source may be the used palette: both are only read.
    if (usedPalette != nullptr &&
        (refuseSameFile(settings.targetName, usedPalette) ||
         (palette != nullptr && refuseSameFile(palette, usedPalette))))
        return true;
    // Reached only when no two names clash, so a clash is the complaint given when both apply.
    return refuseStandardOutput(settings.targetName) || (palette != nullptr && refuseStandardOutput(palette));
}

bool refusePlantedLinks(const RunSettings& settings)
{
    // The file of --use-palette is not looked at, as it is only read.
    const char* palette = settings.indexedMode ? settings.paletteName : nullptr;
    return refusePlantedLink(settings.targetName) || (palette != nullptr && refusePlantedLink(palette));
}
