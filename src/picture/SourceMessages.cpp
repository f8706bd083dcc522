// Texts in Windows-1252, as every message of the converter.
#include "picture/SourceMessages.h"

#include <cstdio>
#include <cstring>

#include "console/Console.h"

// Words each complaint about a source as one French line and passes it to say(); nothing is
// returned, so what happens next is the caller's choice.
void sayUnreadable(const char* path, int error)
{
    say("ERREUR : '%s' ne peut pas \xEAtre lu (%s).\n", path, std::strerror(error));
}

void sayCutShort(const char* path)
{
    // A hex escape swallows every hex digit after it; the space and the 't' end these two.
    say("ERREUR : '%s' est tronqu\xE9 : les pixels s'arr\xEAtent avant la fin de l'image.\n", path);
}

void sayNotABitmap(const char* path)
{
    say("ERREUR : '%s' n'est pas un bitmap.\n", path);
}

void sayTooShort(const char* path)
{
    say("ERREUR : '%s' est trop court pour \xEAtre un bitmap.\n", path);
}

void sayTooLarge(const char* path, std::int32_t width, std::int32_t height)
{
    // The casts give %d the int it expects, whatever type std::int32_t is.
    say("ERREUR : '%s' : image trop grande (%dx%d).\n", path, static_cast<int>(width), static_cast<int>(height));
}
