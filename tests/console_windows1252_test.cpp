// Windows-1252 text as UTF-8, byte by byte, for a terminal that reads UTF-8:
// the letters of the messages, the whole range, and the system's own
// converter as a second opinion.
#include <gtest/gtest.h>

#include <string>

#include "console/Windows1252.h"

#if !defined(_WIN32) && __has_include(<iconv.h>)
#include <iconv.h>
#define TEST_HAVE_ICONV 1
#endif

namespace {

std::string utf8Of(const std::string& windows1252)
{
    std::string out(windows1252.size() * utf8BytesPerWindows1252Byte, '\0');
    out.resize(windows1252ToUtf8(windows1252.data(), windows1252.size(), &out[0]));
    return out;
}

}  // namespace

TEST(Windows1252, EachByteBecomesItsUtf8Form)
{
    struct Case {
        std::string windows1252;
        std::string utf8;
    };
    const Case cases[] = {
        {"", ""},
        {"ERREUR : '%s' : dimensions %dx%d\n\t", "ERREUR : '%s' : dimensions %dx%d\n\t"},
        {"sp\xE9" "cifi\xE9", "sp\xC3\xA9" "cifi\xC3\xA9"},
        // The letters of the messages: é ê è à ù.
        {"\xE9\xEA\xE8\xE0\xF9", "\xC3\xA9\xC3\xAA\xC3\xA8\xC3\xA0\xC3\xB9"},
        // Latin-1's range, from its no-break space to ÿ, in two bytes.
        {"\xA0", "\xC2\xA0"},
        {"\xBF", "\xC2\xBF"},
        {"\xC0", "\xC3\x80"},
        {"\xFF", "\xC3\xBF"},
        // 0x80 to 0x9F hold Windows-1252's own letters and signs.
        {"\x80", "\xE2\x82\xAC"},  // €
        {"\x83", "\xC6\x92"},      // ƒ
        {"\x8A", "\xC5\xA0"},      // Š
        {"\x92", "\xE2\x80\x99"},  // ’
        {"\x99", "\xE2\x84\xA2"},  // ™
        {"\x9F", "\xC5\xB8"},      // Ÿ
        // The five undefined bytes.
        {"\x81\x8D\x8F\x90\x9D", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        // The longest form, three bytes for each of three bytes, with ASCII between.
        {"a\x80" "b\x85\x99" "c", "a\xE2\x82\xAC" "b\xE2\x80\xA6\xE2\x84\xA2" "c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8Of(c.windows1252), c.utf8) << c.windows1252;
    // A NUL byte is a byte like the others: the length says where the text ends.
    EXPECT_EQ(utf8Of(std::string("a\0\xE9", 3)), std::string("a\0\xC3\xA9", 4));
}

#if defined(TEST_HAVE_ICONV)
// The system's own converter as a second opinion on all 256 bytes; it refuses
// the undefined ones, which the converter shows as U+FFFD.
TEST(Windows1252, EveryByteAgreesWithTheSystemsConverter)
{
    const iconv_t converter = iconv_open("UTF-8", "WINDOWS-1252");
    if (converter == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "this system's iconv has no WINDOWS-1252";
    for (unsigned byte = 1; byte < 256; ++byte) {
        char in[1] = {static_cast<char>(byte)};
        char out[8] = {};
        char* from = in;
        char* to = out;
        std::size_t inLeft = 1, outLeft = sizeof out;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        const bool refused = iconv(converter, &from, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1);
        const std::string expected = refused ? "\xEF\xBF\xBD" : std::string(out, sizeof out - outLeft);
        EXPECT_EQ(utf8Of(std::string(1, in[0])), expected) << "byte " << byte;
    }
    iconv_close(converter);
}
#else
TEST(Windows1252, EveryByteAgreesWithTheSystemsConverter)
{
    GTEST_SKIP() << "this system has no iconv to compare with; the table of cases still runs";
}
#endif
