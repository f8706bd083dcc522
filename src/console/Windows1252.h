// Windows-1252, the converter's message text, as UTF-8, and back.
#pragma once

#include <cstddef>
#include <cstdint>

// The longest UTF-8 form of one Windows-1252 byte.
constexpr std::size_t utf8BytesPerWindows1252Byte = 3;

// Writes the UTF-8 form of the first `length` bytes of `text` into `into`,
// which holds at least utf8BytesPerWindows1252Byte * length bytes, and
// returns how many it wrote. The five bytes that Windows-1252 leaves
// undefined become U+FFFD, the replacement character.
std::size_t windows1252ToUtf8(const char* text, std::size_t length, char* into);

// The code point of one Windows-1252 byte as Windows itself reads it: the
// five undefined bytes are the C1 controls of the same value, so that every
// byte comes back from its code point.
char32_t windows1252CodePoint(std::uint8_t byte);

// The Windows-1252 byte of a code point, -1 for one that Windows-1252 lacks.
int windows1252ByteOf(char32_t code);

// Writes the UTF-8 form of the first `length` bytes of `text` into `into`
// as windows1252ToUtf8() does, but with each byte read by
// windows1252CodePoint(), so that every byte comes back through
// windows1252ByteOf(); returns how many bytes it wrote.
std::size_t windows1252ToUtf8Exactly(const char* text, std::size_t length, char* into);
