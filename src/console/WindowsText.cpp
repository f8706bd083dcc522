#include "console/WindowsText.h"

#if defined(_WIN32)

#include <cstring>
#include <memory>
#include <new>

#include "console/TerminalText.h"
#include "console/Utf8.h"
#include "console/Windows1252.h"

#include <io.h>
#include <windows.h>

namespace {

constexpr char32_t replacement = 0xFFFD;

// The console `stream` writes to, with its output code page; false for a
// file or a pipe.
bool goesToConsole(std::FILE* stream, UINT& codePage)
{
    const intptr_t handle = _get_osfhandle(_fileno(stream));
    DWORD mode = 0;
    if (handle == -1 || !GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode))
        return false;
    codePage = GetConsoleOutputCP();
    return codePage != 0;
}

// The message whole, as UTF-8, in memory of its own; nullptr when there is
// none to be had.
std::unique_ptr<char[]> formatInUtf8(const char* format, va_list arguments, std::size_t& length)
{
    const std::size_t formatLength = std::strlen(format);
    if (formatLength >= SIZE_MAX / utf8BytesPerWindows1252Byte)
        return nullptr;
    std::unique_ptr<char[]> utf8Format(new (std::nothrow) char[formatLength * utf8BytesPerWindows1252Byte + 1]);
    if (!utf8Format)
        return nullptr;
    utf8Format[windows1252ToUtf8Exactly(format, formatLength, utf8Format.get())] = '\0';
    va_list again;
    va_copy(again, arguments);
    const int size = std::vsnprintf(nullptr, 0, utf8Format.get(), arguments);
    std::unique_ptr<char[]> message;
    if (size >= 0)
        message.reset(new (std::nothrow) char[std::size_t(size) + 1]);
    if (message)
        std::vsnprintf(message.get(), std::size_t(size) + 1, utf8Format.get(), again);
    va_end(again);
    length = message ? std::size_t(size) : 0;
    return message;
}

// The bytes printForTerminal() forms, gathered in memory.
struct Gathered {
    std::unique_ptr<char[]> bytes;
    std::size_t used = 0;
    std::size_t capacity = 0;
    bool failed = false;
};

void gather(void* context, const char* bytes, std::size_t count)
{
    Gathered& gathered = *static_cast<Gathered*>(context);
    if (gathered.failed)
        return;
    if (count > gathered.capacity - gathered.used) {
        std::size_t larger = gathered.capacity == 0 ? 1024 : gathered.capacity;
        while (larger - gathered.used < count) {
            if (larger > SIZE_MAX / 2) {
                gathered.failed = true;
                return;
            }
            larger *= 2;
        }
        std::unique_ptr<char[]> grown(new (std::nothrow) char[larger]);
        if (!grown) {
            gathered.failed = true;
            return;
        }
        if (gathered.used > 0)
            std::memcpy(grown.get(), gathered.bytes.get(), gathered.used);
        gathered.bytes = std::move(grown);
        gathered.capacity = larger;
    }
    std::memcpy(gathered.bytes.get() + gathered.used, bytes, count);
    gathered.used += count;
}

// A console: the message as a UTF-8 terminal is shown it (the control
// characters of its arguments written out, see TerminalText.h), in the
// console's code page. True when the memory for it cannot be had, and
// nothing was written.
[[nodiscard]] bool sayOnConsole(std::FILE* stream, UINT codePage, const char* format, va_list arguments)
{
    Gathered message;
    printForTerminal(TextSink{gather, &message}, TerminalKind::utf8, true, format, arguments);
    if (message.failed)
        return true;
    if (message.used == 0)
        return false;
    // A double-byte code page may take two bytes for one unit.
    const std::size_t room = message.used < SIZE_MAX / 4 ? message.used * 4 : 0;
    std::unique_ptr<char[]> shown(room > 0 ? new (std::nothrow) char[room] : nullptr);
    const std::size_t formed = shown ? consoleFormOf(message.bytes.get(), message.used, codePage, shown.get(), room) : 0;
    if (formed == 0)
        return true;
    std::fwrite(shown.get(), 1, formed, stream);
    return false;
}

}  // namespace

std::size_t consoleFormOf(const char* text, std::size_t length, unsigned codePage, char* into, std::size_t room)
{
    if (length == 0)
        return 0;
    // UTF-8 and GB 18030 are the code pages that have characters past
    // U+FFFF.
    const bool pastFirstPlane = codePage == CP_UTF8 || codePage == 54936;
    // A lone surrogate, or a byte that is no UTF-8, has no character to
    // show; a character the code page lacks is one mark, even a pair's.
    std::unique_ptr<wchar_t[]> wide(new (std::nothrow) wchar_t[length]);
    if (!wide)
        return 0;
    std::size_t units = 0;
    for (std::size_t at = 0; at < length;) {
        char32_t code;
        std::size_t size = decodeUtf8(text + at, length - at, code);
        if (size == 0) {
            size = 1;
            code = replacement;
        } else if ((code >= 0xD800 && code <= 0xDFFF) || (code >= 0x10000 && !pastFirstPlane)) {
            code = replacement;
        }
        at += size;
        if (code < 0x10000) {
            wide[units++] = wchar_t(code);
        } else {
            code -= 0x10000;
            wide[units++] = wchar_t(0xD800 + (code >> 10));
            wide[units++] = wchar_t(0xDC00 + (code & 0x3FF));
        }
    }
    // Some code pages take no flags (the system says which); the UTF ones
    // no default character either.
    const bool takesFlags = !(codePage == 42 || (codePage >= 50220 && codePage <= 50229) || codePage == 54936 ||
                              (codePage >= 57002 && codePage <= 57011) || codePage >= 65000);
    const bool takesDefault = codePage < 65000;
    BOOL defaultUsed = FALSE;
    const int written =
        WideCharToMultiByte(codePage, takesFlags ? WC_NO_BEST_FIT_CHARS : 0, wide.get(), int(units), into, int(room),
                            takesDefault ? "?" : nullptr, takesDefault ? &defaultUsed : nullptr);
    return written > 0 ? std::size_t(written) : 0;
}

void sayOnWindows(std::FILE* stream, const char* format, va_list arguments)
{
    va_list again;
    va_copy(again, arguments);
    UINT codePage = 0;
    bool said = false;
    if (goesToConsole(stream, codePage)) {
        said = !sayOnConsole(stream, codePage, format, arguments);
    } else {
        std::size_t length = 0;
        const std::unique_ptr<char[]> message = formatInUtf8(format, arguments, length);
        if (message) {
            // The form never takes more bytes than the UTF-8 it comes from.
            std::fwrite(message.get(), 1, windows1252WhereItCan(message.get(), length, message.get()), stream);
            said = true;
        }
    }
    // Without memory the message still comes out, in its own bytes.
    if (!said)
        std::vfprintf(stream, format, again);
    va_end(again);
}

#endif
