// The usage text and the version, printed on request.
#include "driver/Usage.h"

#include <cstring>

#include "console/Console.h"

#ifndef GP32CONV_VERSION
#error "GP32CONV_VERSION comes from the project version in CMakeLists.txt"
#endif

namespace {

// Plain ASCII, so that it reads the same in every console code page.
constexpr const char usage[] =
    "Usage: gp32conv -i SOURCE -o TARGET [-fLETTERS] [--key RRGGBB] [--dither]\n"
    "                [-t NAME | -8 [-r] [-pgp32 PALETTE] [--use-palette FILE]\n"
    "                               [--reduce [--colors N]]] [--quiet]\n"
    "       gp32conv --help | --version\n"
    "\n"
    "Converts one Windows bitmap (BMP) or PNG, told apart by their contents,\n"
    "into data for the GP32 console. Bitmaps: 1, 2, 4 and 8 bits with a palette\n"
    "(8 and 4 bits also run-length compressed), 16 bits (5-5-5, or the file's\n"
    "channel masks), 24 and 32 bits, rows stored bottom-up or top-down. A palette\n"
    "PNG is read as an 8-bit bitmap, others as 24 bits, or 32 with alpha or\n"
    "transparency (16-bit samples: high byte). Any other file, and a file cut\n"
    "short, are refused with a message.\n"
    "One output is written to TARGET:\n"
    "  (default)    raw GP32 picture: a 16-bit little-endian word per pixel,\n"
    "               red 15-11, green 10-6, blue 5-1, bit 0 set when alpha > 128\n"
    "  -t NAME      C source: unsigned short NAME[ ] of 5-6-5 values\n"
    "  -8           the 8-bit palette indices; a picture without a palette gets\n"
    "               one built from its own colours (at most 256 GP32 colours,\n"
    "               or with --reduce the entries nearest them)\n"
    "\n"
    "Options:\n"
    "  -i FILE      source bitmap or PNG (required)\n"
    "  -o FILE      target file (required); replaced only once written whole\n"
    "  -fLETTERS    transforms in order, no space after -f: L quarter turn left,\n"
    "               R right, X mirror left-right, Y reverse the rows. Without -f\n"
    "               the rows are reversed once (top row first); -f alone keeps\n"
    "               the bottom row first\n"
    "  -t NAME      write C source declaring the array NAME, a C identifier\n"
    "  -8           write the palette indices; wins over -t\n"
    "  -r           with -8: run-length encode the indices\n"
    "  -pgp32 FILE  with -8: also write the 512-byte GP32 palette FILE\n"
    "  --use-palette FILE  with -8: the indices of the palette in FILE (a 512-byte\n"
    "               GP32 palette file, or a picture with a palette), such as\n"
    "               gp32pal builds for every picture of a game\n"
    "  --key RRGGBB a colour counted as transparent (raw words, indices)\n"
    "  --reduce     with -8: a picture of more GP32 colours than fit gets the\n"
    "               palette nearest it (its PSNR printed); with --use-palette, a\n"
    "               colour the palette lacks takes its nearest entry\n"
    "  --colors N   with --reduce: at most N entries, 2 to 256 (default 256)\n"
    "  --dither     error diffusion where colours lose precision: with -8\n"
    "               --reduce, and in the raw words and C source of a picture\n"
    "               without a palette (gradients keep no bands)\n"
    "  --quiet      print errors only, no INFO notices and no progress notes\n"
    "Letters may be upper case; a later option replaces an earlier one. A value\n"
    "is always the next argument, even one that starts with '-'. Unknown letters\n"
    "(-h too) and stray arguments are reported with INFO and skipped, and so are\n"
    "-r, -pgp32, --use-palette and --reduce without -8, -t with -8, and --colors\n"
    "without --reduce. Long options are lower case, and take their value as\n"
    "--NAME VALUE or --NAME=VALUE.\n"
    "--help and --version count only as the first argument: -o --help names the\n"
    "target \"--help\".\n"
    "\n"
    "Messages go to standard output in Windows-1252. Exit status: 0 when every\n"
    "output asked for was written; 1 when a name or value is missing, NAME is\n"
    "not a C identifier, N is not 2 to 256, an output is the source, the other\n"
    "output or standard output, the source cannot be read or is refused, -8\n"
    "without --reduce meets a picture of more than 256 GP32 colours without a\n"
    "palette or a colour not in --use-palette's palette, or an output could not\n"
    "be written.\n"
    "A failed output leaves its target as it was.\n"
    "\n"
    "Example: gp32conv -i title.bmp -o title.gp32\n"
    "See gp32conv(1) for the file formats; gp32view draws outputs as BMP or PNG.\n";

}  // namespace

// Decides from argv[1] alone whether the run is just a request for text, and prints that text
// itself. The result tells the caller only whether an answer was given, not which one. It has to
// be asked before the arguments are scanned as options, because a scan would treat the same words
// as ordinary arguments.
FirstArgument answerHelpOrVersion(int argc, const char* const argv[])
{
    // argc counts the program name too, so a value of 1 means argv[1] is the null pointer that
    // ends the vector, which strcmp must not be given. Such a run is no request for help, and it
    // gets the same result as any other command line.
    if (argc < 2)
        return FirstArgument::other;
    // strcmp compares the whole argument and minds the case, so "--HELP", "--help=1" and "-h" do
    // not match and end as FirstArgument::other. Arguments after the first are not looked at:
    // "--help -i a.bmp" prints the usage text and the source name has no effect.
    if (std::strcmp(argv[1], "--help") == 0) {
        // The text is passed as the value of "%s" and not as the format itself, so a percent sign
        // added to it later is printed as it stands.
        say("%s", usage);
        // Returned whether or not the text got through, as the outcome of say() is not looked at
        // here.
        return FirstArgument::helpOrVersion;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        // The three literals are joined at compile time, so GP32CONV_VERSION must expand to a
        // quoted string: "1.0" would give "gp32conv 1.0" and a line end. The joined text is the
        // format itself, so the version must hold no percent sign.
        say("gp32conv " GP32CONV_VERSION "\n");
        return FirstArgument::helpOrVersion;
    }
    // Nothing has been printed on this path. "gp32conv -o --help" comes here, since argv[1] is
    // "-o".
    return FirstArgument::other;
}
