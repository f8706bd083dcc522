// Windows-1252, the converter's message text, as UTF-8.
#pragma once

#include <cstddef>

// The longest UTF-8 form of one Windows-1252 byte.
constexpr std::size_t utf8BytesPerWindows1252Byte = 3;

// Writes the UTF-8 form of the first `length` bytes of `text` into `into`,
// which holds at least utf8BytesPerWindows1252Byte * length bytes, and
// returns how many it wrote. The five bytes that Windows-1252 leaves
// undefined become U+FFFD, the replacement character.
std::size_t windows1252ToUtf8(const char* text, std::size_t length, char* into);
