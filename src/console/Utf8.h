// The text of names and arguments as the program holds them, UTF-8, and the
// UTF-16 that Windows hands out and takes. A Windows name may hold a lone
// surrogate, which no UTF-8 text can; such a unit is carried as the three
// bytes UTF-8 would give its code point (the form known as WTF-8), so that
// every name the system gives opens the same file once it comes back.
#pragma once

#include <cstddef>

// The most UTF-8 bytes one UTF-16 unit becomes (a pair of two units takes
// four bytes).
constexpr std::size_t utf8BytesPerUtf16Unit = 3;

// Decodes the character at the start of text[0, length): its code point and
// the bytes it takes; 0 when those bytes are no UTF-8 (or WTF-8) character:
// a stray continuation byte, a sequence cut short, an overlong form, a code
// point past U+10FFFF.
std::size_t decodeUtf8(const char* text, std::size_t length, char32_t& code);

// Writes the UTF-8 form of the `length` units of `text` into `into`, which
// holds at least utf8BytesPerUtf16Unit * length bytes, and returns how many
// bytes it wrote.
std::size_t utf16ToUtf8(const char16_t* text, std::size_t length, char* into);

// Writes the UTF-16 form of the zero-terminated `text`, with its zero, into
// `into`, which holds `room` units. True when `text` is no UTF-8 or does not
// fit.
[[nodiscard]] bool utf8ToUtf16(const char* text, char16_t* into, std::size_t room);

// The bytes a message takes where it goes to a file or a pipe on Windows:
// each character that Windows-1252 has becomes its byte there, as the
// messages' own text is; any other character keeps its UTF-8 bytes, and so
// does anything that is no UTF-8. Writes at most `length` bytes into `into`,
// which may be `text` itself, and returns how many.
std::size_t windows1252WhereItCan(const char* text, std::size_t length, char* into);
