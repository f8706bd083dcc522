// gp32pal's command line: -o PALETTE, the long options it shares with
// gp32conv, and the sources, in any order.
#pragma once

// One argument, with the value it took.
struct PalArgument {
    enum class Kind {
        source,      // any argument that does not begin with '-'
        output,      // -o or -O (what follows the letter is ignored): `value` is PALETTE
        key,         // --key: `value` is the colour as typed
        quiet,       // --quiet
        reduce,      // --reduce
        colors,      // --colors: `value` is the count as typed
        unknownFlag  // any other argument that begins with '-': `letter` is its second character
    };
    Kind kind = Kind::source;
    const char* text = nullptr;   // the argument as typed
    const char* value = nullptr;  // nullptr when the option stood last without its value
    char letter = '\0';
};

// The arguments one at a time, left to right, as gp32conv's scan takes them:
// a value is the next argument, whatever it looks like.
class PalArguments {
public:
    PalArguments(int argc, const char* const argv[]) : argc_(argc), argv_(argv) {}

    // The next argument; false once there is none left.
    [[nodiscard]] bool next(PalArgument& argument);

private:
    int argc_;
    const char* const* argv_;
    int index_ = 1;
};

// What the whole command line asked for.
struct PalSettings {
    const char* paletteName = nullptr;
    const char* keyText = nullptr;
    bool quiet = false;
    bool reduce = false;
    const char* colorsText = nullptr;
    int sourceCount = 0;
    const char* firstSource = nullptr;
    // An option that stood last without its value: its letter as typed, or
    // the long option as typed.
    char valueMissingFor = '\0';
    const char* longValueMissingFor = nullptr;
};

// Scans the whole command line, with a notice for every unknown option;
// --quiet silences the notices of the arguments before it too.
PalSettings scanPalArguments(int argc, const char* const argv[]);
