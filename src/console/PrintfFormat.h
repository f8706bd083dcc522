// Lets the compiler check the arguments of a printf-like function against
// its format. MinGW's libstdc++ turns on MinGW's own C99 printf (%zu, %lld,
// %ju work), whose rules are gnu_printf; plain `printf` there would check
// against the Microsoft runtime's older rules.
#pragma once

#if defined(__MINGW32__)
#define GP32CONV_PRINTF_LIKE(formatIndex, firstArgument) \
    __attribute__((format(gnu_printf, formatIndex, firstArgument)))
#elif defined(__GNUC__)
#define GP32CONV_PRINTF_LIKE(formatIndex, firstArgument) \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define GP32CONV_PRINTF_LIKE(formatIndex, firstArgument)
#endif
