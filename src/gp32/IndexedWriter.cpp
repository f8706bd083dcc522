// The index stream of a palettized picture, plain or run-length encoded.
#include "picture/Picture.h"

bool Picture::saveIndexed(const char* /*path*/, bool /*runLength*/) const
{
    return true;
}
