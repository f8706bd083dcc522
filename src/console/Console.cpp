#include "console/Console.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "console/TerminalText.h"

#if defined(_WIN32)
#include <atomic>

#include "console/WindowsText.h"
#include <windows.h>
#else
#include <clocale>
#include <langinfo.h>
#include <unistd.h>
#endif

namespace {

// Set only by a ConsoleSession, when standard output is a terminal.
bool onTerminal = false;
TerminalKind terminalKind = TerminalKind::other;
// The terminal reads UTF-8: the messages' own Windows-1252 text is shown so.
bool formatsAsUtf8 = false;

#if defined(_WIN32)

constexpr UINT windows1252 = 1252;
// 0: the code page was left alone. Read by the console control handler too,
// on a thread of its own.
std::atomic<UINT> savedCodePage{0};

void restoreCodePage()
{
    if (savedCodePage.load() != 0) {
        std::fflush(stdout);
        SetConsoleOutputCP(savedCodePage.exchange(0));
    }
}

#else

bool namesUtf8(const char* codeset)
{
    if (codeset == nullptr)
        return false;
    // "UTF-8" on glibc and macOS; "utf8" is met too. ASCII case only.
    char folded[8];
    std::size_t length = 0;
    for (; codeset[length] != '\0'; ++length) {
        if (length + 1 >= sizeof folded)
            return false;
        const char c = codeset[length];
        folded[length] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    folded[length] = '\0';
    return std::strcmp(folded, "UTF-8") == 0 || std::strcmp(folded, "UTF8") == 0;
}

// The character set of the user's locale, read without keeping that locale:
// everything else in the program stays in the "C" locale, where the option
// letters and all text are handled as ASCII.
bool userLocaleIsUtf8()
{
    char saved[256] = "C";
    if (const char* current = std::setlocale(LC_CTYPE, nullptr)) {
        if (std::strlen(current) < sizeof saved)
            std::strcpy(saved, current);
    }
    bool utf8 = false;
    if (std::setlocale(LC_CTYPE, "") != nullptr)
        utf8 = namesUtf8(nl_langinfo(CODESET));
    std::setlocale(LC_CTYPE, saved);
    return utf8;
}

#endif

}  // namespace

void sayList(const char* format, va_list arguments)
{
#if defined(_WIN32)
    // Names are UTF-8 there, and take the form of where they go, a console
    // or not.
    sayOnWindows(stdout, format, arguments);
    return;
#endif
    if (onTerminal)
        printForTerminal(stdout, terminalKind, formatsAsUtf8, format, arguments);
    else
        std::vprintf(format, arguments);
}

void say(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    sayList(format, arguments);
    va_end(arguments);
}

#if defined(_WIN32)

// A console shows bytes in its output code page, by default an OEM one (850,
// 437) in which the Windows-1252 letters come out wrong. Files and pipes get
// the bytes as they are, whatever the code page.
ConsoleSession::ConsoleSession()
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (out == INVALID_HANDLE_VALUE || out == nullptr || !GetConsoleMode(out, &mode))
        return;
    onTerminal = true;
    terminalKind = TerminalKind::windows1252;
    const UINT current = GetConsoleOutputCP();
    if (current == 0 || current == windows1252)
        return;
    if (SetConsoleOutputCP(windows1252))
        savedCodePage = current;
}

ConsoleSession::~ConsoleSession()
{
    restoreCodePage();
    onTerminal = false;
}

void restoreConsoleAtExit()
{
    // No flush: the stream may be mid-write on the thread that is ending.
    const UINT saved = savedCodePage.exchange(0);
    if (saved != 0)
        SetConsoleOutputCP(saved);
}

#else

ConsoleSession::ConsoleSession()
{
    onTerminal = isatty(STDOUT_FILENO) == 1;
    formatsAsUtf8 = onTerminal && userLocaleIsUtf8();
    terminalKind = formatsAsUtf8 ? TerminalKind::utf8 : TerminalKind::other;
}

ConsoleSession::~ConsoleSession()
{
    std::fflush(stdout);
    onTerminal = false;
    formatsAsUtf8 = false;
}

void restoreConsoleAtExit() {}

#endif
