/*
 * Turns gp32pal's command line into one PalSettings. PalArguments::next hands out one argument per
 * call together with the value it consumed, and scan folds these into the settings until none is
 * left. scanPalArguments runs scan twice, because notices must be switched on or off before the
 * first unknown flag is reported. A missing value is not refused here but recorded in the settings
 * for the caller.
 */
#include "gp32pal/PalArguments.h"

#include "driver/LongOptions.h"
#include "messages/Messages.h"

namespace {

// In the order of the table below.
enum LongOptionIndex { quiet, key, reduce, colors };

// next() casts the matched row's position to LongOptionIndex, so a row added or moved here without
// the enum would be handled as a different option.
constexpr LongOption longOptions[] = {
    {"quiet", false},
    {"key", true},
    {"reduce", false},
    {"colors", true},
};

PalSettings scan(int argc, const char* const argv[], bool report)
{
    PalSettings settings;
    PalArguments arguments(argc, argv);
    for (PalArgument argument; arguments.next(argument);) {
        switch (argument.kind) {
        case PalArgument::Kind::source:
            // Only the first source sees a count of 0 and is kept by name; later ones are just
            // counted.
            if (settings.sourceCount++ == 0)
                settings.firstSource = argument.text;
            break;
        case PalArgument::Kind::output:
            // A repeated option replaces the earlier value, so "-o a -o b" ends with b.
            settings.paletteName = argument.value;
            if (argument.value == nullptr)
                settings.valueMissingFor = argument.letter;
            break;
        case PalArgument::Kind::key:
            settings.keyText = argument.value;
            if (argument.value == nullptr)
                settings.longValueMissingFor = argument.text;
            break;
        case PalArgument::Kind::quiet:
            settings.quiet = true;
            break;
        case PalArgument::Kind::reduce:
            settings.reduce = true;
            break;
        case PalArgument::Kind::colors:
            settings.colorsText = argument.value;
            if (argument.value == nullptr)
                settings.longValueMissingFor = argument.text;
            break;
        case PalArgument::Kind::unknownFlag:
            if (report)
                messages::unknownFlag(argument.letter);
            break;
        }
    }
    return settings;
}

}  // namespace

bool PalArguments::next(PalArgument& argument)
{
    if (index_ >= argc_)
        return false;
    const char* text = argv_[index_++];
    // The caller reuses one object for every call, so a value or letter from the argument before
    // must be cleared.
    argument = PalArgument{};
    argument.text = text;
    if (text[0] != '-')
        return true;
    // The value is the next argument, whatever it looks like.
    auto takeValue = [&] { argument.value = index_ < argc_ ? argv_[index_++] : nullptr; };
    // Long options are tried first, since the letter test below would see only their second '-'
    // and call them unknown.
    const LongOptionMatch named = matchLongOption(text, longOptions, sizeof longOptions / sizeof longOptions[0]);
    if (named.option >= 0) {
        switch (static_cast<LongOptionIndex>(named.option)) {
        case quiet:
            argument.kind = PalArgument::Kind::quiet;
            break;
        case key:
        case colors:
            argument.kind = named.option == key ? PalArgument::Kind::key : PalArgument::Kind::colors;
            // A value inside the option's own argument leaves the next argument to be read by
            // itself.
            if (named.inlineValue != nullptr)
                argument.value = named.inlineValue;
            else
                takeValue();
            break;
        case reduce:
            argument.kind = PalArgument::Kind::reduce;
            break;
        }
        return true;
    }
    argument.letter = text[1];
    if (argument.letter == 'o' || argument.letter == 'O') {
        argument.kind = PalArgument::Kind::output;
        takeValue();
    } else {
        // A lone "-" has the letter '\0', as in gp32conv; "--" and every
        // other long option the letter '-'.
        argument.kind = PalArgument::Kind::unknownFlag;
    }
    return true;
}

PalSettings scanPalArguments(int argc, const char* const argv[])
{
    // Both passes consume values alike, so in "-o --quiet" the second word is the palette's name
    // and notices stay on.
    messages::showNotes(!scan(argc, argv, false).quiet);
    return scan(argc, argv, true);
}
