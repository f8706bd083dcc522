// The scan of the command line.
#pragma once

#include "driver/RunSettings.h"

// Scans argv[1..argc-1] once, left to right, printing a notice for every
// argument it does not understand.
RunSettings scanArguments(int argc, const char* const argv[]);
