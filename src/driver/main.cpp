// gp32conv: converts one picture, a Windows bitmap or a PNG, into data for
// the GP32 console.
#include "driver/RunSequence.h"
#include "program/ProgramMain.h"

int main(int argc, char* argv[]) { return runProgram(argc, argv, runConverter); }
