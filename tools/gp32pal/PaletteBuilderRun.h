// gp32pal: one GP32 palette for the colours of several pictures.
#pragma once

// Scans, checks, reads every source and writes the palette file; returns the
// exit status, 0 when the file was written and 1 otherwise.
int runPaletteBuilder(int argc, const char* const argv[]);
