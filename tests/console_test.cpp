// The messages where people read them: Windows-1252 as UTF-8 on a UTF-8
// terminal, the bytes unchanged in files and pipes, and a Windows console set
// to code page 1252 for the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/Console.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include "support/ProgramRun.h"
#endif

#if !defined(_WIN32)

namespace {

// The converter as a user runs it, with its standard output on a terminal
// or on a pipe, in the locale given; what it printed.
std::string runInLocale(const char* locale, bool onTerminal, const std::vector<std::string>& arguments)
{
    return runProgram(TEST_CONVERTER_PROGRAM, arguments, onTerminal ? ProgramOutput::terminal : ProgramOutput::pipe,
                      {std::string("LC_ALL=") + locale})
        .output;
}

}  // namespace

TEST(ConsoleSession, Utf8TerminalGetsUtf8AndEverythingElseTheWindows1252Bytes)
{
    const char* utf8Locale = "C.UTF-8";
    if (!localeExists(utf8Locale))
        GTEST_SKIP() << "this system has no " << utf8Locale << " locale";
    const std::string noSource1252 = "ERREUR : Fichier Source non sp\xE9" "cifi\xE9.";
    const std::string noSourceUtf8 = "ERREUR : Fichier Source non sp\xC3\xA9" "cifi\xC3\xA9.";
    // A file name in UTF-8, as Linux passes it: an argument, left as it is.
    const std::string name = "\xC3\xA9t\xC3\xA9.bmp";
    const std::string notUnderstood = "INFO : Je ne comprends pas '" + name + "'. Je l'ignore donc.\n";
    struct Case {
        const char* locale;
        bool onTerminal;
        std::vector<std::string> arguments;
        std::string printed;
    };
    const Case cases[] = {
        {utf8Locale, true, {}, noSourceUtf8},
        {utf8Locale, true, {name, "-x"}, notUnderstood + "INFO : -x Flag ignor\xC3\xA9.\n" + noSourceUtf8},
        {utf8Locale, false, {}, noSource1252},
        {utf8Locale, false, {name, "-x"}, notUnderstood + "INFO : -x Flag ignor\xE9.\n" + noSource1252},
        {"C", true, {}, noSource1252},
        {"POSIX", true, {name}, notUnderstood + noSource1252},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runInLocale(c.locale, c.onTerminal, c.arguments), c.printed)
            << c.locale << (c.onTerminal ? " on a terminal" : " through a pipe");
}

#else

TEST(ConsoleSession, Utf8TerminalGetsUtf8AndEverythingElseTheWindows1252Bytes)
{
    GTEST_SKIP() << "pseudo-terminals are a POSIX facility; the Windows console has its own test";
}

#endif

#if defined(_WIN32)

namespace {

// The console's screen buffer, when it takes a code page.
HANDLE usableConsole()
{
    const HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode) && SetConsoleOutputCP(850))
        return console;
    if (console != INVALID_HANDLE_VALUE)
        CloseHandle(console);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

// Under ctest the standard output is a pipe; the session is pointed at the
// console the test runs in, or at one it makes, while it lasts.
TEST(ConsoleSession, WindowsConsoleShowsCodePage1252ForTheRunOnly)
{
    HANDLE console = usableConsole();
    if (console == INVALID_HANDLE_VALUE && AllocConsole())
        console = usableConsole();
    if (console == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "no console that takes a code page here (wine gives one only on a terminal)";
    const UINT oem = GetConsoleOutputCP();
    const HANDLE savedOutput = GetStdHandle(STD_OUTPUT_HANDLE);

    SetStdHandle(STD_OUTPUT_HANDLE, console);
    {
        const ConsoleSession session;
        EXPECT_EQ(GetConsoleOutputCP(), 1252u);
    }
    EXPECT_EQ(GetConsoleOutputCP(), oem);

    // A pipe or a file gets the bytes, and the console keeps its code page.
    SetStdHandle(STD_OUTPUT_HANDLE, savedOutput);
    DWORD mode = 0;
    if (!GetConsoleMode(savedOutput, &mode)) {
        const ConsoleSession session;
        EXPECT_EQ(GetConsoleOutputCP(), oem);
    }
    CloseHandle(console);
}

#endif
