// Scans the arguments into RunSettings, one switch on the option letter.
#include "driver/CommandLine.h"

#include "driver/LongOptions.h"
#include "messages/Messages.h"

namespace {

// ASCII only, so that the result never depends on the locale.
bool equalsIgnoringCase(const char* text, const char* lowerCase)
{
    for (; *text != '\0' && *lowerCase != '\0'; ++text, ++lowerCase) {
        const char c = (*text >= 'A' && *text <= 'Z') ? static_cast<char>(*text - 'A' + 'a') : *text;
        if (c != *lowerCase)
            return false;
    }
    return *text == *lowerCase;
}

// In the order of the table below.
enum LongOptionIndex { quiet, usePalette, key, reduce, colors, dither };

constexpr LongOption longOptions[] = {
    {"quiet", false},
    {"use-palette", true},
    {"key", true},
    {"reduce", false},
    {"colors", true},
    {"dither", false},
};

// The whole scan; notices are printed only when `report` is set, so that a
// first pass can find out whether they are wanted at all.
RunSettings scan(int argc, const char* const argv[], bool report)
{
    RunSettings settings;
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        if (argument[0] != '-') {
            if (report)
                messages::strayArgument(argument);
            continue;
        }

        const LongOptionMatch named = matchLongOption(argument, longOptions, sizeof longOptions / sizeof longOptions[0]);
        if (named.option >= 0) {
            // "--name=value", or else the next argument, whatever it looks like.
            auto takeLongValue = [&](const char*& field) {
                if (named.inlineValue != nullptr) {
                    field = named.inlineValue;
                } else if (index + 1 < argc) {
                    field = argv[++index];
                } else {
                    field = nullptr;
                    settings.longValueMissingFor = argument;
                }
            };
            switch (static_cast<LongOptionIndex>(named.option)) {
            case quiet:
                settings.quiet = true;
                break;
            case usePalette:
                takeLongValue(settings.usePaletteName);
                break;
            case key:
                takeLongValue(settings.keyText);
                break;
            case reduce:
                settings.reduce = true;
                break;
            case colors:
                takeLongValue(settings.colorsText);
                break;
            case dither:
                settings.dither = true;
                break;
            }
            continue;
        }

        const char letter = argument[1];
        const char* tail = letter != '\0' ? argument + 2 : argument + 1;

        // The value is the next argument, whatever it looks like.
        auto takeValue = [&](const char*& field) {
            if (index + 1 < argc) {
                field = argv[++index];
            } else {
                field = nullptr;
                settings.valueMissingFor = letter;
            }
        };

        switch (letter) {
        case '8':
            settings.indexedMode = true;
            break;
        case 'F':
        case 'f':
            settings.transformList = tail;
            break;
        case 'I':
        case 'i':
            takeValue(settings.sourceName);
            break;
        case 'O':
        case 'o':
            takeValue(settings.targetName);
            break;
        case 'P':
        case 'p':
            if (equalsIgnoringCase(tail, "gp32"))
                takeValue(settings.paletteName);
            else if (report)
                messages::unknownPaletteType(letter, tail);
            break;
        case 'R':
        case 'r':
            settings.runLength = true;
            break;
        case 'T':
        case 't':
            takeValue(settings.arrayName);
            break;
        default:
            // A lone "-" has the letter '\0', which is printed as that byte;
            // "--" and every long option not known here have the letter '-'.
            if (report)
                messages::unknownFlag(letter);
            break;
        }
    }
    return settings;
}

}  // namespace

RunSettings scanArguments(int argc, const char* const argv[])
{
    // --quiet silences the notices of the arguments before it as well.
    messages::showNotes(!scan(argc, argv, false).quiet);
    return scan(argc, argv, true);
}
