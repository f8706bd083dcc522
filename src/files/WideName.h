// A name as the program holds it on Windows, UTF-8 (see
// program/ProgramMain.h), in the UTF-16 that the system's own file functions
// take: every name is opened, created, renamed, removed and looked at
// through these, so that any name the system can hold works, whatever the
// "ANSI" code page.
#pragma once

#if defined(_WIN32)

#include <cwchar>

#include "files/FilePath.h"

class WideName {
public:
    explicit WideName(const char* name);
    WideName(const WideName&) = delete;
    WideName& operator=(const WideName&) = delete;

    // True when the name is no UTF-8, or too long: no file has it.
    bool failed() const { return failed_; }
    // The name, or an empty one when it failed.
    const wchar_t* get() const { return reinterpret_cast<const wchar_t*>(text_); }

private:
    // char16_t, the codec's own type; the system reads it as its wchar_t.
    char16_t text_[longestPathBytes];
    bool failed_;
};

// Writes the UTF-8 form of the zero-terminated `wide` into `into`; true when
// it does not fit.
[[nodiscard]] bool utf8NameOf(const wchar_t* wide, char (&into)[longestPathBytes]);

#endif
