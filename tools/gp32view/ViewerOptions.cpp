// Long options in the usual forms: "--width 320" and "--width=320", with
// "--" ending the options so that a file name may start with '-'.
#include "gp32view/ViewerOptions.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "gp32view/Complain.h"

namespace {

// Turns the argument list into a filled ViewerOptions and a ViewerRequest telling the caller what
// to do next. One pass over argv sorts each argument into file name, flag or option with a value;
// the checks that need the whole line, such as --rle needing --palette, run after it. The first
// problem found is reported and ends the parse. Names are kept as pointers into argv, not copied,
// so argv must outlive the options.
constexpr const char usage[] =
    "Usage: gp32view --width N INPUT OUTPUT.bmp\n"
    "       gp32view --width N --palette PALETTE [--rle] [--transparent-zero]\n"
    "                INPUT OUTPUT.bmp\n"
    "\n"
    "Turns an output of gp32conv back into a bitmap that a picture viewer opens,\n"
    "or into a PNG when the name of OUTPUT.bmp ends in .png (in any case).\n"
    "INPUT is read as a raw GP32 picture (16-bit words) and written as a 32-bit\n"
    "BMP or an RGBA PNG, alpha 255 where the flag bit is set and 0 where it is\n"
    "clear; with --palette, INPUT is an index stream and is written as an 8-bit\n"
    "BMP or palette PNG with the 256 colours of the GP32 palette file. The first\n"
    "row of INPUT becomes the top row of the picture; each 5-bit channel is\n"
    "widened to 8 bits, so that gp32conv turns the picture back into INPUT.\n"
    "\n"
    "Options:\n"
    "  --width N          pixels per row (required); the height follows from the\n"
    "                     length of INPUT\n"
    "  --palette FILE     the 512-byte GP32 palette file (gp32conv -pgp32 FILE)\n"
    "  --rle              with --palette: INPUT is run-length encoded (gp32conv -r)\n"
    "  --transparent-zero with --palette: index 0 drawn transparent (a 32-bit BMP\n"
    "                     or an RGBA PNG), as a shared palette from gp32pal means it\n"
    "  --help, --version  print this text or the version, and exit\n"
    "  --                 end of options\n"
    "\n"
    "OUTPUT.bmp is replaced only once written whole, and may not be INPUT or\n"
    "PALETTE. Exit status: 0 when OUTPUT.bmp was written, 1 on any error\n"
    "(reported on standard error; OUTPUT.bmp is then left as it was).\n"
    "\n"
    "Example, for a title.bmp 320 pixels wide:\n"
    "  gp32conv -i title.bmp -o title.gp32\n"
    "  gp32view --width 320 title.gp32 check.png\n";

// A whole decimal number from 1 to the largest width a bitmap can declare;
// true when the text is not one.
[[nodiscard]] bool parseWidth(const char* text, std::int32_t& width)
{
    // Without this test an empty text, as from "--width=", would skip the loop and be caught only
    // by the zero test below.
    if (*text == '\0')
        return true;
    std::int64_t value = 0;
    for (const char* digit = text; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9')
            return true;
        // The 64-bit value cannot overflow: it is at most 2147483647 before this step, so at most
        // 21474836479 after it. Testing the limit at every digit keeps that true for a text of any
        // length.
        value = value * 10 + (*digit - '0');
        if (value > std::numeric_limits<std::int32_t>::max())
            return true;
    }
    if (value == 0)
        return true;
    // Written only on success, so a refused text leaves the caller's width as it was. Leading
    // zeros are accepted: "0320" gives 320.
    width = static_cast<std::int32_t>(value);
    return false;
}

void suggestHelp()
{
    std::fputs("Try 'gp32view --help' for more information.\n", stderr);
}

}  // namespace

const char* viewerUsageText()
{
    return usage;
}

ViewerRequest parseViewerOptions(int argc, const char* const argv[], ViewerOptions& options)
{
    // Kept as text until the scan is over, so "--width abc --help" still prints the help instead
    // of complaining about the width.
    const char* widthText = nullptr;
    const char* positional[2] = {nullptr, nullptr};
    int positionalCount = 0;
    bool optionsEnded = false;

    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        // A lone "-" and an empty argument count as file names. The second character is read only
        // after a '-', so never beyond the end of an empty string.
        const bool isOption = !optionsEnded && argument[0] == '-' && argument[1] != '\0';
        if (!isOption) {
            if (positionalCount == 2) {
                complain("one INPUT and one OUTPUT.bmp, but '%s' comes after them", argument);
                suggestHelp();
                return ViewerRequest::badCommandLine;
            }
            positional[positionalCount++] = argument;
            continue;
        }
        if (std::strcmp(argument, "--") == 0) {
            optionsEnded = true;
            continue;
        }
        // Returns at once, before the required arguments are checked, so "gp32view --help" works
        // alone. A mistake earlier on the line is still reported first.
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)
            return ViewerRequest::help;
        if (std::strcmp(argument, "--version") == 0)
            return ViewerRequest::version;
        if (std::strcmp(argument, "--rle") == 0) {
            options.runLength = true;
            continue;
        }
        if (std::strcmp(argument, "--transparent-zero") == 0) {
            options.transparentZero = true;
            continue;
        }

        // The options with a value, as "--name value" or "--name=value".
        const char* names[] = {"--width", "--palette"};
        // Same order as the names above, since one index serves both arrays. A repeated option
        // overwrites the pointer, so the last value wins.
        const char** fields[] = {&widthText, &options.paletteName};
        bool known = false;
        for (int which = 0; which < 2 && !known; ++which) {
            const std::size_t length = std::strlen(names[which]);
            if (std::strncmp(argument, names[which], length) != 0)
                continue;
            // For "--width=320" the name is 7 characters long, so the '=' is at index 7 and the
            // value starts at 8. A longer word such as "--widths" matches the prefix but neither
            // branch, and ends as an unknown option.
            if (argument[length] == '=') {
                *fields[which] = argument + length + 1;
                known = true;
            } else if (argument[length] == '\0') {
                // The next argument is taken as the value whatever it looks like, even with a
                // leading '-', and the increment keeps the outer loop from scanning it again.
                if (index + 1 >= argc) {
                    complain("%s wants a value", names[which]);
                    suggestHelp();
                    return ViewerRequest::badCommandLine;
                }
                *fields[which] = argv[++index];
                known = true;
            }
        }
        if (!known) {
            complain("unknown option '%s'", argument);
            suggestHelp();
            return ViewerRequest::badCommandLine;
        }
    }

    // Checked after the scan so that options may come in any order, for example --rle before
    // --palette.
    if (widthText == nullptr) {
        complain("--width is required: the picture's width in pixels");
        suggestHelp();
        return ViewerRequest::badCommandLine;
    }
    if (parseWidth(widthText, options.width)) {
        complain("--width wants a whole number of pixels from 1 to 2147483647, not '%s'", widthText);
        return ViewerRequest::badCommandLine;
    }
    if (options.runLength && options.paletteName == nullptr) {
        complain("--rle is for index streams, which need --palette");
        suggestHelp();
        return ViewerRequest::badCommandLine;
    }
    if (options.transparentZero && options.paletteName == nullptr) {
        complain("--transparent-zero is for index streams, which need --palette");
        suggestHelp();
        return ViewerRequest::badCommandLine;
    }
    if (positionalCount < 2) {
        // A single file name is taken as INPUT, so with a count of 1 it is the output that is
        // missing.
        complain(positionalCount == 0 ? "no INPUT and no OUTPUT.bmp given" : "no OUTPUT.bmp given");
        suggestHelp();
        return ViewerRequest::badCommandLine;
    }
    // Reached only when all checks have passed. On any other return both names are untouched,
    // though the palette name and the flags may already have been set.
    options.inputName = positional[0];
    options.outputName = positional[1];
    return ViewerRequest::convert;
}
