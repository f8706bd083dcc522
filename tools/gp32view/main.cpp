// gp32view: turns a raw GP32 picture, or an index stream with its GP32
// palette file, back into a bitmap a person can open.
#include "gp32view/Viewer.h"
#include "program/ProgramMain.h"

int main(int argc, char* argv[]) { return runProgram(argc, argv, runViewer); }
