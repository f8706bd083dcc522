// gp32pal: builds the GP32 palette that several pictures share, for
// gp32conv's --use-palette.
#include "gp32pal/PaletteBuilderRun.h"
#include "program/ProgramMain.h"

int main(int argc, char* argv[]) { return runProgram(argc, argv, runPaletteBuilder); }
