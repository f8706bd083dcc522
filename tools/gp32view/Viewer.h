// gp32view: turns an output of gp32conv back into a bitmap.
#pragma once

// Reads the command line, checks the input whole, writes the bitmap; returns
// the exit status, 0 when the bitmap was written and 1 otherwise.
int runViewer(int argc, const char* const argv[]);
