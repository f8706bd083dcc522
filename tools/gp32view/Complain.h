// Error messages of the viewer: on standard error, after the program's name,
// as command-line tools print them.
#pragma once

#include "console/PrintfFormat.h"

// Prints "gp32view: " then the formatted text and a line end.
void complain(const char* format, ...) GP32CONV_PRINTF_LIKE(1, 2);
