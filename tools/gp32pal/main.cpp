// gp32pal: builds the GP32 palette that several pictures share, for
// gp32conv's --use-palette.
#include "console/Console.h"
#include "gp32pal/PaletteBuilderRun.h"

int main(int argc, char* argv[])
{
    const ConsoleSession console;
    return runPaletteBuilder(argc, argv);
}
