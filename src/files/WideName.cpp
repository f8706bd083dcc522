/*
 * Converts file names between the program's UTF-8 and the UTF-16 of Windows, both ways within
 * longestPathBytes and with true meaning failure.
 */
#include "files/WideName.h"

#if defined(_WIN32)

#include <cstring>

#include "console/Utf8.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows names are UTF-16");

WideName::WideName(const char* name)
{
    failed_ = utf8ToUtf16(name, text_, longestPathBytes);
    if (failed_)
        text_[0] = u'\0';
}

bool utf8NameOf(const wchar_t* wide, char (&into)[longestPathBytes])
{
    const std::size_t length = std::wcslen(wide);
    if (length >= longestPathBytes)
        return true;
    // Room for the longest result of the length checked above, so the fit can be judged after
    // converting.
    char utf8[longestPathBytes * utf8BytesPerUtf16Unit];
    const std::size_t bytes = utf16ToUtf8(reinterpret_cast<const char16_t*>(wide), length, utf8);
    // An equal count is refused too: the terminator needs a byte.
    if (bytes >= longestPathBytes)
        return true;
    std::memcpy(into, utf8, bytes);
    into[bytes] = '\0';
    return false;
}

#endif
