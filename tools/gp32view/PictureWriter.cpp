/*
 * Picks the output format from the name alone and hands the picture on unchanged; the chosen
 * writer's result is returned as it is.
 */
#include "gp32view/PictureWriter.h"

#include <cctype>
#include <cstring>

#include "gp32view/PngWriter.h"

bool namesPng(const char* path)
{
    const std::size_t length = std::strlen(path);
    if (length < 4)
        return false;
    const char* suffix = path + length - 4;
    const char png[] = ".png";
    // The cast matters: tolower() is undefined for the negative values a plain char can hold.
    for (int i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(suffix[i])) != png[i])
            return false;
    return true;
}

bool writePicture(const char* path, const RawImage& picture)
{
    return namesPng(path) ? writePng(path, picture) : writeBitmap(path, picture);
}

bool writePicture(const char* path, const IndexedImage& picture)
{
    return namesPng(path) ? writePng(path, picture) : writeBitmap(path, picture);
}
