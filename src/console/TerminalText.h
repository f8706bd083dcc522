// Messages as a terminal is to show them. A file name can hold any byte but
// NUL, and a terminal takes some of them for commands (ESC ] retitles the
// window, ESC [ 2 J clears it): every argument a message shows reaches a
// terminal with its control characters written out as \xHH. Files and pipes
// never come here; they get the bytes as they are.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>

enum class TerminalKind {
    // UTF-8 (Linux, macOS): characters pass, C1 controls (U+0080-U+009F)
    // and bytes that are not UTF-8 are written out.
    utf8,
    // A Windows console set to code page 1252: 0x80-0x9F are its letters.
    windows1252,
    // Any other character set: 0x80-0x9F are the C1 controls of ISO 8859.
    other,
};

// The longest shown form of one byte: \xHH.
constexpr std::size_t shownBytesPerByte = 4;

// Writes the shown form of the first `length` bytes of `text` into `into`,
// which holds at least shownBytesPerByte * length bytes, and returns how many
// it wrote: bytes below 0x20 and 0x7F as \xHH (upper-case hex digits), and
// the others as `kind` says.
std::size_t shownForm(TerminalKind kind, const char* text, std::size_t length, char* into);

// vfprintf for a terminal: the text of `format` is printed as it is, or as
// UTF-8 when `textAsUtf8` (it is Windows-1252); every %s and %c argument in
// its shown form. The format takes what printf takes.
void printForTerminal(std::FILE* out, TerminalKind kind, bool textAsUtf8, const char* format, va_list arguments);

// Where printForTerminal() puts what it forms, a block at a time, for a
// caller that has more to do with it (on Windows, turn it into a console's
// code page).
struct TextSink {
    void (*write)(void* context, const char* bytes, std::size_t count);
    void* context;
};
void printForTerminal(TextSink sink, TerminalKind kind, bool textAsUtf8, const char* format, va_list arguments);
