#include "gp32view/Complain.h"

#include <cstdarg>
#include <cstdio>

#if defined(_WIN32)
#include "console/WindowsText.h"
#endif

void complain(const char* format, ...)
{
    std::fputs("gp32view: ", stderr);
    va_list arguments;
    va_start(arguments, format);
#if defined(_WIN32)
    // Names are UTF-8 there, and take the form of where they go.
    sayOnWindows(stderr, format, arguments);
#else
    std::vfprintf(stderr, format, arguments);
#endif
    va_end(arguments);
    std::fputc('\n', stderr);
}
