// --colors as the command line gives it.
#include "gp32/ColorCount.h"

#include "picture/PixelFormat.h"

bool parseColorCount(const char* text, int& count)
{
    if (*text == '\0')
        return true;
    int value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return true;
        // Past the largest count the rest only has to be digits: the value
        // stops growing, so that no run of digits can overflow it.
        if (value <= paletteEntryCount)
            value = value * 10 + (*c - '0');
    }
    if (value < fewestReducedColors || value > paletteEntryCount)
        return true;
    count = value;
    return false;
}
