// Error messages of the viewer: on standard error, after the program's name,
// as command-line tools print them.
#pragma once

#if defined(__GNUC__)
#define GP32VIEW_PRINTF_LIKE __attribute__((format(printf, 1, 2)))
#else
#define GP32VIEW_PRINTF_LIKE
#endif

// Prints "gp32view: " then the formatted text and a line end.
void complain(const char* format, ...) GP32VIEW_PRINTF_LIKE;
