#include "gp32view/Complain.h"

#include <cstdarg>
#include <cstdio>

void complain(const char* format, ...)
{
    std::fputs("gp32view: ", stderr);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
}
