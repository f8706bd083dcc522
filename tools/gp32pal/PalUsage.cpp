/*
 * Holds gp32pal's help as one constant string and hands out a pointer to it. The options named in
 * the text are matched in PalArguments.cpp, so a change to them there has to be repeated here. Its
 * figures hang together: 512 bytes are 256 entries of two bytes, and entry 0 is kept for
 * transparency, which leaves 255 colours. N counts entry 0 too, so "--colors 16" leaves 15
 * colours.
 */
#include "gp32pal/PalUsage.h"

namespace {

// Plain ASCII, so that it reads the same in every console code page.
constexpr const char usage[] =
    "Usage: gp32pal -o PALETTE [--key RRGGBB] [--reduce [--colors N]] [--quiet]\n"
    "               SOURCE...\n"
    "       gp32pal --help | --version\n"
    "\n"
    "Builds one GP32 palette for several pictures (bitmaps or PNG, read as\n"
    "gp32conv reads them), so that each can then be converted against it:\n"
    "  gp32conv -i SOURCE -o SOURCE.idx -8 --use-palette PALETTE\n"
    "Entry 0 is kept for transparent pixels (alpha 128 or less); every other\n"
    "GP32 colour takes the next entry from 1, in the order the pixels are met:\n"
    "the sources in turn, each from its top row, left to right. At most 255\n"
    "colours fit; with --reduce, more are reduced to 255 (N - 1 with --colors N),\n"
    "each weighted by how many pixels of all the sources have it.\n"
    "\n"
    "Options, in any order:\n"
    "  -o PALETTE     the 512-byte GP32 palette file to write (required)\n"
    "  --key RRGGBB   pixels of this colour are transparent (six hex digits)\n"
    "  --reduce       choose the palette when the colours do not fit\n"
    "  --colors N     with --reduce: at most N entries, entry 0 included (2-256)\n"
    "  --quiet        print errors only\n"
    "Other arguments that start with '-' are reported with INFO and skipped.\n"
    "\n"
    "Messages go to standard output in Windows-1252. Exit status: 0 when the\n"
    "palette file was written; 1 when a name or value is missing, the key is\n"
    "not RRGGBB or N not from 2 to 256, PALETTE is a source, a source cannot be\n"
    "read or is refused, the sources hold more than 255 GP32 colours without\n"
    "--reduce, or the file could not be written. A failed run leaves PALETTE\n"
    "as it was.\n"
    "See gp32pal(1).\n";

}  // namespace

// The pointer is to static storage: it stays valid for the whole run and must not be freed. The
// text already ends with a newline.
const char* paletteBuilderUsage()
{
    return usage;
}
