/*
 * Converts between UTF-8, UTF-16 and Windows-1252 one character at a time, with code points as the
 * step in between. decodeUtf8() is the strict reader under both utf8ToUtf16() and
 * windows1252WhereItCan(), which differ in what a bad byte does: the first gives up, the second
 * copies it and goes on. Surrogate code points pass in both directions between UTF-8 and UTF-16,
 * so a lone one survives the round trip.
 */
#include "console/Utf8.h"

#include <cstdint>

#include "console/Windows1252.h"

namespace {

constexpr char32_t firstSurrogate = 0xD800;
constexpr char32_t firstLowSurrogate = 0xDC00;
constexpr char32_t lastSurrogate = 0xDFFF;

bool isContinuation(std::uint8_t byte)
{
    return (byte & 0xC0) == 0x80;
}

// Surrogates get no check here: 0xD800 takes the three-byte branch and becomes ED A0 80, which
// decodeUtf8() accepts again. Returns the position after the last byte written.
char* putUtf8(char32_t code, char* out)
{
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | code >> 6);
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | code >> 12);
        *out++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | code >> 18);
        *out++ = static_cast<char>(0x80 | (code >> 12 & 0x3F));
        *out++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

}  // namespace

std::size_t decodeUtf8(const char* text, std::size_t length, char32_t& code)
{
    if (length == 0)
        return 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
    const std::uint8_t lead = bytes[0];
    std::size_t size;
    // The least code point that needs this many bytes: C0 80 would decode to 0, below 0x80, and is
    // refused as overlong at the end.
    char32_t smallest;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        size = 2;
        smallest = 0x80;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        size = 3;
        smallest = 0x800;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        size = 4;
        smallest = 0x10000;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (length < size)
        return 0;
    for (std::size_t i = 1; i < size; ++i) {
        if (!isContinuation(bytes[i]))
            return 0;
        code = code << 6 | (bytes[i] & 0x3F);
    }
    if (code < smallest || code > 0x10FFFF)
        return 0;
    return size;
}

std::size_t utf16ToUtf8(const char16_t* text, std::size_t length, char* into)
{
    char* out = into;
    for (std::size_t i = 0; i < length; ++i) {
        char32_t code = text[i];
        // A high surrogate joins only a low one right after it: D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = U+1F600. Any other surrogate goes on alone.
        if (code >= firstSurrogate && code < firstLowSurrogate && i + 1 < length && text[i + 1] >= firstLowSurrogate &&
            text[i + 1] <= lastSurrogate) {
            code = 0x10000 + ((code - firstSurrogate) << 10) + (char32_t{text[i + 1]} - firstLowSurrogate);
            ++i;
        }
        out = putUtf8(code, out);
    }
    return static_cast<std::size_t>(out - into);
}

bool utf8ToUtf16(const char* text, char16_t* into, std::size_t room)
{
    std::size_t length = 0;
    while (text[length] != '\0')
        ++length;
    std::size_t used = 0;
    for (std::size_t at = 0; at < length;) {
        char32_t code;
        const std::size_t size = decodeUtf8(text + at, length - at, code);
        if (size == 0)
            return true;
        at += size;
        if (code < 0x10000) {
            // One unit is for this character and one for the final zero, so `used` stays below
            // `room` and the subtraction cannot wrap.
            if (room - used < 2)
                return true;
            into[used++] = static_cast<char16_t>(code);
        } else {
            if (room - used < 3)
                return true;
            code -= 0x10000;
            into[used++] = static_cast<char16_t>(firstSurrogate + (code >> 10));
            into[used++] = static_cast<char16_t>(firstLowSurrogate + (code & 0x3FF));
        }
    }
    // Only empty text with no room at all gets here with the two equal.
    if (room == used)
        return true;
    into[used] = u'\0';
    return false;
}

std::size_t windows1252WhereItCan(const char* text, std::size_t length, char* into)
{
    // `out` never gets ahead of the read position, since no step writes more bytes than it reads;
    // this is what lets `into` be `text` itself.
    char* out = into;
    for (std::size_t at = 0; at < length;) {
        char32_t code;
        const std::size_t size = decodeUtf8(text + at, length - at, code);
        if (size == 0) {
            *out++ = text[at++];
            continue;
        }
        const int byte = windows1252ByteOf(code);
        if (byte >= 0) {
            *out++ = static_cast<char>(byte);
        } else {
            for (std::size_t i = 0; i < size; ++i)
                *out++ = text[at + i];
        }
        at += size;
    }
    return static_cast<std::size_t>(out - into);
}
