#include "gp32pal/PalUsage.h"

namespace {

// Plain ASCII, so that it reads the same in every console code page.
constexpr const char usage[] =
    "Usage: gp32pal -o PALETTE [--key RRGGBB] [--quiet] SOURCE...\n"
    "       gp32pal --help | --version\n"
    "\n"
    "Builds one GP32 palette for several pictures (bitmaps or PNG, read as\n"
    "gp32conv reads them), so that each can then be converted against it:\n"
    "  gp32conv -i SOURCE -o SOURCE.idx -8 --use-palette PALETTE\n"
    "Entry 0 is kept for transparent pixels (alpha 128 or less); every other\n"
    "GP32 colour takes the next entry from 1, in the order the pixels are met:\n"
    "the sources in turn, each from its top row, left to right. At most 255\n"
    "colours fit.\n"
    "\n"
    "Options, in any order:\n"
    "  -o PALETTE     the 512-byte GP32 palette file to write (required)\n"
    "  --key RRGGBB   pixels of this colour are transparent (six hex digits)\n"
    "  --quiet        print errors only\n"
    "Other arguments that start with '-' are reported with INFO and skipped.\n"
    "\n"
    "Messages go to standard output in Windows-1252. Exit status: 0 when the\n"
    "palette file was written; 1 when a name or value is missing, the key is\n"
    "not RRGGBB, PALETTE is a source, a source cannot be read or is refused,\n"
    "the sources hold more than 255 GP32 colours, or the file could not be\n"
    "written. A failed run leaves PALETTE as it was.\n"
    "See gp32pal(1).\n";

}  // namespace

const char* paletteBuilderUsage()
{
    return usage;
}
