// The 512-byte GP32 palette file.
#include "picture/Picture.h"

bool Picture::savePalette(const char* /*path*/) const
{
    return true;
}

bool Picture::writeGp32Palette(const char* /*path*/) const
{
    return true;
}
