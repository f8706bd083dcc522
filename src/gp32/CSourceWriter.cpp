// The C source array of 5-6-5 colour values.
#include "picture/Picture.h"

bool Picture::saveCSource(const char* /*path*/, const char* /*name*/) const
{
    return true;
}
