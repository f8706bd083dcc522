// The arguments a message shows reach a terminal with their control
// characters written out, so that a file name cannot drive the user's
// terminal; through a pipe or into a file they keep their bytes, which
// scripts match on.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "console/TerminalText.h"

#if !defined(_WIN32)

#include "support/ProgramRun.h"
#endif

namespace {

std::string shown(TerminalKind kind, const std::string& text)
{
    std::string out(text.size() * shownBytesPerByte, '\0');
    out.resize(shownForm(kind, text.data(), text.size(), &out[0]));
    return out;
}

}  // namespace

TEST(ShownArguments, ControlCharactersAreWrittenOutAsTheTerminalReadsThem)
{
    struct Case {
        std::string text;
        std::string utf8, windows1252, other;
    };
    const std::string nul(1, '\0');
    const Case cases[] = {
        {"plain name.bmp", "plain name.bmp", "plain name.bmp", "plain name.bmp"},
        // Retitles the window, rings the bell and clears the screen.
        {"\x1B]0;owned\a\x1B[2J", "\\x1B]0;owned\\x07\\x1B[2J", "\\x1B]0;owned\\x07\\x1B[2J",
         "\\x1B]0;owned\\x07\\x1B[2J"},
        {nul + "\t\n\r\x7F", "\\x00\\x09\\x0A\\x0D\\x7F", "\\x00\\x09\\x0A\\x0D\\x7F", "\\x00\\x09\\x0A\\x0D\\x7F"},
        {"\\x41 ~", "\\x41 ~", "\\x41 ~", "\\x41 ~"},  // a backslash is itself
        // UTF-8 characters of two, three and four bytes: 日 é € and U+1F600.
        {"\xE6\x97\xA5\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xE6\x97\xA5\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\xE6\x97\xA5\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xE6\\x97\xA5\xC3\xA9\xE2\\x82\xAC\xF0\\x9F\\x98\\x80"},
        // U+009B, the one-byte CSI in UTF-8; U+00A0 is a character.
        {"\xC2\x9B" "2J\xC2\xA0", "\\xC2\\x9B" "2J\xC2\xA0", "\xC2\x9B" "2J\xC2\xA0", "\xC2\\x9B" "2J\xC2\xA0"},
        // Not UTF-8: a lone continuation byte, a cut character, an overlong
        // form, a surrogate, a lead byte that starts nothing.
        {"\x80|\xE2\x82|\xC0\xAF|\xED\xA0\x80|\xFF", "\\x80|\\xE2\\x82|\\xC0\\xAF|\\xED\\xA0\\x80|\\xFF",
         "\x80|\xE2\x82|\xC0\xAF|\xED\xA0\x80|\xFF", "\\x80|\xE2\\x82|\xC0\xAF|\xED\xA0\\x80|\xFF"},
        // Windows-1252 letters: é, and ’ (0x92), which is a C1 control elsewhere.
        {"caf\xE9 l\x92" "eau", "caf\\xE9 l\\x92" "eau", "caf\xE9 l\x92" "eau", "caf\xE9 l\\x92" "eau"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(TerminalKind::utf8, c.text), c.utf8) << c.text;
        EXPECT_EQ(shown(TerminalKind::windows1252, c.text), c.windows1252) << c.text;
        EXPECT_EQ(shown(TerminalKind::other, c.text), c.other) << c.text;
    }
}

namespace {

std::string printed(TerminalKind kind, bool textAsUtf8, const char* format, ...)
{
    std::FILE* file = std::tmpfile();
    if (file == nullptr)
        return "no temporary file";
    va_list arguments;
    va_start(arguments, format);
    printForTerminal(file, kind, textAsUtf8, format, arguments);
    va_end(arguments);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

}  // namespace

TEST(ShownArguments, TheFormatIsPrintedAsPrintfWouldWithItsArgumentsShown)
{
    // Numbers, widths and precisions as printf has them.
    EXPECT_EQ(printed(TerminalKind::utf8, false, "%dx%d %u %zu %5.2f|%-4d|%04x|%%|%lld", 320, -240, 7u,
                      std::size_t{123456789}, 3.14159, 5, 0xAB, 1LL << 40),
              "320x-240 7 123456789  3.14|5   |00ab|%|1099511627776");
    EXPECT_EQ(printed(TerminalKind::utf8, false, "[%6s][%-6s][%.2s][%*d][%-*s]", "ab", "cd", "xyz", 4, 9, 3, "q"),
              "[    ab][cd    ][xy][   9][q  ]");
    // The message's Windows-1252 text as UTF-8 when the terminal reads it,
    // never its arguments; the letter of "-%c" shown like a name.
    EXPECT_EQ(printed(TerminalKind::utf8, true, "ERREUR : '%s' ne peut pas \xEAtre ouvert.\n", "\xC3\xA9\x1B"),
              "ERREUR : '\xC3\xA9\\x1B' ne peut pas \xC3\xAAtre ouvert.\n");
    EXPECT_EQ(printed(TerminalKind::other, false, "INFO : -%c Flag ignor\xE9.\n", '\0'),
              "INFO : -\\x00 Flag ignor\xE9.\n");
    EXPECT_EQ(printed(TerminalKind::utf8, false, "%c%c", 'a', '\x07'), "a\\x07");
    // An argument longer than the buffers, with characters across their ends.
    std::string longName;
    for (int i = 0; i < 3000; ++i)
        longName += i % 7 == 0 ? "\xE2\x82\xAC" : i % 11 == 0 ? "\x1B" : "n";
    EXPECT_EQ(printed(TerminalKind::utf8, false, "<%s>", longName.c_str()),
              "<" + shown(TerminalKind::utf8, longName) + ">");
    const std::string longText(5000, 'z');
    EXPECT_EQ(printed(TerminalKind::utf8, true, (longText + "\xE9%s").c_str(), "!"), longText + "\xC3\xA9!");
}

#if !defined(_WIN32)

TEST(ShownArguments, OnATerminalOnlyAndEveryByteKeptThroughAPipe)
{
    const char* utf8Locale = "C.UTF-8";
    if (!localeExists(utf8Locale))
        GTEST_SKIP() << "this system has no " << utf8Locale << " locale";
    const std::string hostile = "\x1B]0;owned\a\x1B[2J";
    const std::string c1 = "x\xC2\x9B" "y";
    struct Case {
        const char* locale;
        ProgramOutput output;
        std::vector<std::string> arguments;
        std::string printed;
    };
    const std::string noSourceUtf8 = "ERREUR : Fichier Source non sp\xC3\xA9" "cifi\xC3\xA9.";
    const std::string noSource1252 = "ERREUR : Fichier Source non sp\xE9" "cifi\xE9.";
    const Case cases[] = {
        // A stray name, a lone "-" (its letter is NUL), an unknown letter.
        {utf8Locale, ProgramOutput::terminal, {hostile, "-", "-\x1B"},
         "INFO : Je ne comprends pas '\\x1B]0;owned\\x07\\x1B[2J'. Je l'ignore donc.\n"
         "INFO : -\\x00 Flag ignor\xC3\xA9.\nINFO : -\\x1B Flag ignor\xC3\xA9.\n" +
             noSourceUtf8},
        {utf8Locale, ProgramOutput::terminal, {"-i", hostile, "-o", "out.gp32", "-p\x07", c1},
         "INFO : Flag -p : Type de palette inconnu '\\x07'\n"
         "INFO : Je ne comprends pas 'x\\xC2\\x9By'. Je l'ignore donc.\n"
         "ERREUR : '\\x1B]0;owned\\x07\\x1B[2J' ne peut pas \xC3\xAAtre ouvert.\n"},
        // A terminal of another character set: its C1 controls too.
        {"POSIX", ProgramOutput::terminal, {c1, "-"},
         "INFO : Je ne comprends pas 'x\xC2\\x9By'. Je l'ignore donc.\nINFO : -\\x00 Flag ignor\xE9.\n" +
             noSource1252},
        // Through a pipe every byte is as it was, the NUL of "-" included.
        {utf8Locale, ProgramOutput::pipe, {hostile, "-", c1},
         "INFO : Je ne comprends pas '" + hostile + "'. Je l'ignore donc.\nINFO : -" + std::string(1, '\0') +
             " Flag ignor\xE9.\nINFO : Je ne comprends pas '" + c1 + "'. Je l'ignore donc.\n" + noSource1252},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runProgram(TEST_CONVERTER_PROGRAM, c.arguments, c.output,
                                      {std::string("LC_ALL=") + c.locale});
        std::string output = run.output;
        // A terminal turns each line end into CR LF.
        if (c.output == ProgramOutput::terminal)
            for (std::size_t at; (at = output.find("\r\n")) != std::string::npos;)
                output.erase(at, 1);
        EXPECT_EQ(output, c.printed) << c.locale << (c.output == ProgramOutput::terminal ? " terminal" : " pipe");
    }
}

#endif
