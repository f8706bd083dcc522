// The key as the command line gives it.
#include "gp32/ColorKey.h"

namespace {

// -1 for anything but an ASCII hexadecimal digit, whatever the locale.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ColorKey::parse(const char* text, ColorKey& key)
{
    // No '#' in front: make takes it for the start of a comment.
    unsigned channels[3] = {};
    for (int i = 0; i < 6; ++i) {
        const int digit = hexDigit(text[i]);  // the text's end fails here before it is passed
        if (digit < 0)
            return true;
        channels[i / 2] = channels[i / 2] << 4 | static_cast<unsigned>(digit);
    }
    if (text[6] != '\0')
        return true;
    key.active = true;
    key.opaqueWord = Gp32Encoding::encode(channels[2], channels[1], channels[0], 255);
    return false;
}
