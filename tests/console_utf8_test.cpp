// Names between UTF-16 and UTF-8 (lone surrogates included, as Windows
// names may hold them), and the forms a message takes where it goes on
// Windows: a file or a pipe gets Windows-1252 where it can and UTF-8
// otherwise; a console gets its code page, '?' for what it lacks.
#include <gtest/gtest.h>

#include <string>

#include "console/Utf8.h"
#include "console/Windows1252.h"

#if defined(_WIN32)
#include "console/WindowsText.h"
#endif

namespace {

std::string utf8Of(const std::u16string& wide)
{
    std::string out(wide.size() * utf8BytesPerUtf16Unit, '\0');
    out.resize(utf16ToUtf8(wide.data(), wide.size(), &out[0]));
    return out;
}

// The UTF-16 form, or "failed" when there is none in `room` units.
std::u16string utf16Of(const std::string& utf8, std::size_t room = 64)
{
    std::u16string out(room, u'\0');
    if (utf8ToUtf16(utf8.c_str(), &out[0], room))
        return u"failed";
    return out.c_str();
}

std::string whereItCan(std::string text)
{
    text.resize(windows1252WhereItCan(text.data(), text.size(), &text[0]));
    return text;
}

}  // namespace

TEST(Utf8Names, GoBothWaysWithLoneSurrogatesKept)
{
    struct Case {
        std::u16string wide;
        std::string utf8;
    };
    const Case cases[] = {
        {u"", ""},
        {u"out.gp32", "out.gp32"},
        {u"\u00E9t\u00E9.bmp", "\xC3\xA9t\xC3\xA9.bmp"},
        {u"\u65E5\u672C\u8A9E.bmp", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.bmp"},
        // 🎨, U+1F3A8: a surrogate pair, four bytes.
        {u"\U0001F3A8.png", "\xF0\x9F\x8E\xA8.png"},
        // A lone surrogate of either half, at the end or before a letter.
        {std::u16string(u"a") + char16_t(0xD83C), "a\xED\xA0\xBC"},
        {std::u16string(1, char16_t(0xDFA8)) + u"b", "\xED\xBE\xA8" "b"},
        {u"\uFFFF\U0010FFFF", "\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8Of(c.wide), c.utf8);
        EXPECT_EQ(utf16Of(c.utf8), c.wide) << c.utf8;
    }
}

TEST(Utf8Names, WhatIsNoUtf8OrDoesNotFitFails)
{
    for (const std::string bad : {"\xE9t\xE9", "\x80", "a\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xF4\x90\x80\x80",
                                  "\xF8\x88\x80\x80\x80", "\xE6\x97"})
        EXPECT_EQ(utf16Of(bad), u"failed") << bad;
    // The zero needs its room too; a pair needs both units.
    EXPECT_EQ(utf16Of("abc", 4), u"abc");
    EXPECT_EQ(utf16Of("abcd", 4), u"failed");
    EXPECT_EQ(utf16Of("\xF0\x9F\x8E\xA8", 3), u"\U0001F3A8");
    EXPECT_EQ(utf16Of("\xF0\x9F\x8E\xA8", 2), u"failed");
}

TEST(Utf8Names, InAFileOrPipeWindows1252WhereItCanAndUtf8Elsewhere)
{
    struct Case {
        std::string utf8;
        std::string written;
    };
    const Case cases[] = {
        {"ERREUR : 'out.gp32'", "ERREUR : 'out.gp32'"},
        {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},
        {"\xE2\x82\xAC \xC5\xA0 \xE2\x84\xA2 \xC3\xBF", "\x80 \x8A \x99 \xFF"},
        // Characters that Windows-1252 lacks keep their UTF-8 bytes, beside
        // those it has.
        {"\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC.bmp", "\xE9\xE6\x97\xA5\xE6\x9C\xAC.bmp"},
        {"\xF0\x9F\x8E\xA8", "\xF0\x9F\x8E\xA8"},
        {"\xC4\x80", "\xC4\x80"},  // Ā
        // C1 controls: the five that Windows reads its undefined bytes as
        // become those bytes; the others are not Windows-1252.
        {"\xC2\x81\xC2\x9D", "\x81\x9D"},
        {"\xC2\x80", "\xC2\x80"},
        // What is no UTF-8 passes as it is; the NUL of a lone "-" too.
        {std::string("\xE9 \xC3 -\0.", 7), std::string("\xE9 \xC3 -\0.", 7)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(whereItCan(c.utf8), c.written) << c.utf8;
}

TEST(Utf8Names, EveryWindows1252ByteComesBackFromItsCodePoint)
{
    for (int byte = 0; byte < 256; ++byte) {
        const char text = char(byte);
        char utf8[utf8BytesPerWindows1252Byte];
        const std::size_t length = windows1252ToUtf8Exactly(&text, 1, utf8);
        EXPECT_EQ(windows1252ByteOf(windows1252CodePoint(std::uint8_t(byte))), byte);
        EXPECT_EQ(whereItCan(std::string(utf8, length)), std::string(1, text)) << byte;
    }
    EXPECT_EQ(windows1252ByteOf(0x65E5), -1);
    EXPECT_EQ(windows1252ByteOf(0x0100), -1);
}

#if defined(_WIN32)

TEST(Utf8Names, OnAConsoleInItsCodePageWithQuestionMarksForTheRest)
{
    struct Case {
        unsigned codePage;
        std::string utf8;
        std::string shown;
    };
    const Case cases[] = {
        {1252, "'\xC3\xA9t\xC3\xA9.bmp'", "'\xE9t\xE9.bmp'"},
        // One mark for each character, a surrogate pair's too.
        {1252, "\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x8E\xA8.bmp", "???.bmp"},
        // No look-alike in place of a letter the code page lacks.
        {1252, "\xC4\x80", "?"},
        {850, "\xC3\xA9\xE6\x97\xA5", "\x82?"},
        {65001, "\xC3\xA9\xF0\x9F\x8E\xA8", "\xC3\xA9\xF0\x9F\x8E\xA8"},
        // A byte that is no UTF-8, or a lone surrogate, has no character.
        {1252, "a\xC3" "b\xED\xA0\xBC", "a?b?"},
    };
    for (const Case& c : cases) {
        char shown[64];
        const std::size_t length = consoleFormOf(c.utf8.data(), c.utf8.size(), c.codePage, shown, sizeof shown);
        EXPECT_EQ(std::string(shown, length), c.shown) << c.codePage << ": " << c.utf8;
    }
}

#endif
