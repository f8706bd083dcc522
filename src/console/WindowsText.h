// How a message reaches a Windows program's standard output or error. The
// program holds names and other arguments as UTF-8 there (see
// program/ProgramMain.h), its own texts as Windows-1252: a message is put
// together whole as UTF-8, then given the form its reader reads. A console
// gets it as a UTF-8 terminal is shown it (the control characters of its
// arguments written out as \xHH, see TerminalText.h), in the console's output
// code page (1252 while a ConsoleSession lasts), each character that code
// page lacks shown as '?'; a file or a pipe gets the bytes of
// windows1252WhereItCan() (see Utf8.h): the texts' own bytes, the characters
// of names that Windows-1252 has in Windows-1252, any other as its UTF-8
// bytes.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>

// printf to `stream` in the form above.
void sayOnWindows(std::FILE* stream, const char* format, va_list arguments);

// The form a console whose output code page is `codePage` is given of the
// UTF-8 `text`: written into `into`, which holds `room` bytes, returning how
// many it wrote (0 when they do not fit).
std::size_t consoleFormOf(const char* text, std::size_t length, unsigned codePage, char* into, std::size_t room);
