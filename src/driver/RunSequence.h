// One conversion from the command line to the output file.
#pragma once

// Scans, loads, transforms and writes; returns the exit status: 0 when every
// output asked for was written, 1 otherwise.
int runConverter(int argc, const char* const argv[]);
