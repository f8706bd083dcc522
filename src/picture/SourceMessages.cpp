// Texts in Windows-1252, as every message of the converter.
#include "picture/SourceMessages.h"

#include <cstdio>
#include <cstring>

void sayUnreadable(const char* path, int error)
{
    std::printf("ERREUR : '%s' ne peut pas \xEAtre lu (%s).\n", path, std::strerror(error));
}

void sayCutShort(const char* path)
{
    std::printf("ERREUR : '%s' est tronqu\xE9 : les pixels s'arr\xEAtent avant la fin de l'image.\n", path);
}

void sayNotABitmap(const char* path)
{
    std::printf("ERREUR : '%s' n'est pas un bitmap.\n", path);
}

void sayTooShort(const char* path)
{
    std::printf("ERREUR : '%s' est trop court pour \xEAtre un bitmap.\n", path);
}

void sayTooLarge(const char* path, std::int32_t width, std::int32_t height)
{
    std::printf("ERREUR : '%s' : image trop grande (%dx%d).\n", path, static_cast<int>(width), static_cast<int>(height));
}
