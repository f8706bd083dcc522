// What the command line asked for.
#pragma once

// Names point into the argument vector itself; nullptr means "not given".
struct RunSettings {
    const char* sourceName = nullptr;     // -i NAME
    const char* targetName = nullptr;     // -o NAME
    const char* transformList = nullptr;  // -fLETTERS; absent means one vertical flip
    bool indexedMode = false;             // -8
    bool runLength = false;               // -r
    const char* paletteName = nullptr;    // -pgp32 NAME
    const char* arrayName = nullptr;      // -t NAME
    bool quiet = false;                   // --quiet: errors only
    const char* usePaletteName = nullptr; // --use-palette FILE: with -8, the indices index FILE's palette
    const char* keyText = nullptr;        // --key RRGGBB, as typed: checked before the run
    bool reduce = false;                  // --reduce: -8 chooses a palette for a picture of too many colours
    const char* colorsText = nullptr;     // --colors N, as typed: the most entries --reduce may choose
    bool dither = false;                  // --dither: error diffusion where colours lose precision
    // A value-taking option that stood last with no value after it: its
    // letter as typed, or the long option's argument as typed; at most one
    // of them is set.
    char valueMissingFor = '\0';
    const char* longValueMissingFor = nullptr;
};
