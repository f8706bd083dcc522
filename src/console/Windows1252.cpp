/*
 * Maps Windows-1252 bytes to code points and back through one 32-entry table, and writes the code
 * points as UTF-8. Both public converters share toUtf8() and differ only in how it reads the bytes
 * the table marks undefined. The reverse lookup searches the same table by way of
 * windows1252CodePoint(), so the two directions cannot drift apart.
 */
#include "console/Windows1252.h"

#include <cstdint>

namespace {

constexpr char32_t undefined = 0xFFFD;

// 0x80 to 0x9F, where Windows-1252 departs from Latin-1; from 0xA0 on, each
// byte is the code point of the same value.
constexpr char32_t codePointsFrom0x80[32] = {
    0x20AC, undefined, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030,    0x0160, 0x2039, 0x0152, undefined, 0x017D, undefined,
    undefined, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122,    0x0161, 0x203A, 0x0153, undefined, 0x017E, 0x0178,
};

std::size_t toUtf8(const char* text, std::size_t length, char* into, bool exactly)
{
    char* out = into;
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (byte < 0x80) {
            *out++ = static_cast<char>(byte);
            continue;
        }
        // Byte 0x81 becomes C2 81 when `exactly` is set; otherwise the table's own mark is written
        // out as the character U+FFFD, EF BF BD.
        const char32_t code = exactly ? windows1252CodePoint(byte)
                                      : byte < 0xA0 ? codePointsFrom0x80[byte - 0x80] : char32_t{byte};
        // Three bytes are enough: no code point here is above 0xFFFD.
        if (code < 0x800) {
            *out++ = static_cast<char>(0xC0 | code >> 6);
            *out++ = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            *out++ = static_cast<char>(0xE0 | code >> 12);
            *out++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
            *out++ = static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return static_cast<std::size_t>(out - into);
}

}  // namespace

std::size_t windows1252ToUtf8(const char* text, std::size_t length, char* into)
{
    return toUtf8(text, length, into, false);
}

std::size_t windows1252ToUtf8Exactly(const char* text, std::size_t length, char* into)
{
    return toUtf8(text, length, into, true);
}

char32_t windows1252CodePoint(std::uint8_t byte)
{
    if (byte < 0x80 || byte >= 0xA0)
        return byte;
    const char32_t code = codePointsFrom0x80[byte - 0x80];
    return code == undefined ? char32_t{byte} : code;
}

int windows1252ByteOf(char32_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<int>(code);
    // An undefined byte's code point is its own value, so 0x81 finds byte 0x81, while U+FFFD
    // matches nothing and gives -1.
    for (int i = 0; i < 32; ++i)
        if (windows1252CodePoint(static_cast<std::uint8_t>(0x80 + i)) == code)
            return 0x80 + i;
    return -1;
}
