// Names in any script, as sources and targets of every output kind of the
// three programs, run as a user runs them: Japanese, and emoji, which lie outside
// UTF-16's first plane (a surrogate pair each) and outside every Windows
// "ANSI" code page. Each run is made twice, once with plain ASCII names, and
// must write the same bytes under the other names, say the same with the
// names put in, and leave nothing else. A name that cannot be found is
// named in the message in the form of where standard output goes: the bytes
// as given on POSIX systems, and on Windows through a file each character
// that Windows-1252 has as its byte there and any other as its UTF-8 bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ProgramProcess.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

struct Spelling {
    const char* plain;
    const char* unicode;
};

const Spelling spellings[] = {
    {"in.bmp", "日本語の絵.bmp"},
    {"in.png", "🎨の絵.png"},
    {"out.gp32", "出力🎮.gp32"},
    {"out.c", "出力.c"},
    {"out.idx", "索引🎨.idx"},
    {"out.rle", "連長🎨.rle"},
    {"out.pal", "パレット.pal"},
    {"view.bmp", "表示🎨.bmp"},
    {"view.png", "表示.png"},
    {"small.bmp", "小さい絵🎨.bmp"},
    {"alpha.png", "透明🎮.png"},
    {"shared.pal", "共有パレット🎨.pal"},
    {"mapped.idx", "写像.idx"},
};

std::string unicodeName(const std::string& plain)
{
    for (const Spelling& spelling : spellings)
        if (plain == spelling.plain)
            return spelling.unicode;
    return plain;
}

// `text` with every plain name in it spelled the other way.
std::string withUnicodeNames(std::string text)
{
    for (const Spelling& spelling : spellings) {
        const std::string plain = spelling.plain;
        for (std::size_t at = text.find(plain); at != std::string::npos; at = text.find(plain, at + 1))
            text.replace(at, plain.size(), spelling.unicode);
    }
    return text;
}

// Text as written on this system, with its line ends as LF.
std::string lines(std::string text)
{
#if defined(_WIN32)
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
#endif
    return text;
}

enum class Which { converter, viewer, paletteBuilder };

std::string programFile(Which which)
{
    switch (which) {
    case Which::converter:
        return TEST_CONVERTER_PROGRAM;
    case Which::viewer:
        return TEST_VIEWER_PROGRAM;
    case Which::paletteBuilder:
        break;
    }
    return TEST_PALETTE_PROGRAM;
}

#if defined(GP32CONV_HAVE_PNG)
constexpr bool pngBuiltIn = true;
#else
constexpr bool pngBuiltIn = false;
#endif

}  // namespace

TEST(UnicodeNames, EveryOutputKindOfTheProgramsUnderNamesInAnyScript)
{
    TempDir dir;
    const fs::path plain = pathOf(dir.file("plain"));
    const fs::path unicode = pathOf(dir.file("unicode"));
    fs::create_directories(plain);
    fs::create_directories(unicode);
    for (const fs::path& folder : {plain, unicode}) {
        const bool named = folder == unicode;
        fs::copy_file(pathOf(TEST_SAMPLE_BITMAP), folder / pathOf(named ? unicodeName("in.bmp") : "in.bmp"));
        const std::pair<const char*, const char*> copies[] = {
            {PNG_FIXTURE_DIR "/twin-rgba.png", "in.png"},
            {TEST_FIXTURES_DIR "/p16-im-24.bmp", "small.bmp"},
            {TEST_FIXTURES_DIR "/alpha.png", "alpha.png"},
        };
        for (const auto& copy : copies)
            fs::copy_file(pathOf(copy.first), folder / pathOf(named ? unicodeName(copy.second) : copy.second));
    }
    struct Step {
        Which program;
        std::vector<std::string> arguments;
        bool needsPng;
    };
    // The sample is 320 pixels wide; the PNG step replaces an output made
    // before it.
    const Step steps[] = {
        {Which::converter, {"-i", "in.bmp", "-o", "out.gp32"}, false},
        {Which::converter, {"-i", "in.bmp", "-o", "out.c", "-t", "picture"}, false},
        {Which::converter, {"-i", "in.bmp", "-o", "out.idx", "-8"}, false},
        {Which::converter, {"-i", "in.bmp", "-o", "out.rle", "-8", "-r", "-pgp32", "out.pal"}, false},
        {Which::viewer, {"--width", "320", "out.gp32", "view.bmp"}, false},
        {Which::viewer, {"--width", "320", "--palette", "out.pal", "--rle", "out.rle", "view.png"}, true},
        {Which::converter, {"-i", "in.png", "-o", "out.gp32", "-fL"}, true},
        {Which::paletteBuilder, {"-o", "shared.pal", "small.bmp", "alpha.png"}, true},
        {Which::converter, {"-i", "alpha.png", "-o", "mapped.idx", "-8", "--use-palette", "shared.pal"}, true},
    };
    for (const Step& step : steps) {
        if (step.needsPng && !pngBuiltIn)
            continue;
        std::vector<std::string> named;
        std::string said = programFile(step.program);
        for (const std::string& argument : step.arguments) {
            named.push_back(unicodeName(argument));
            said += " " + argument;
        }
        const ProgramOutcome plainRun = runProgram(programFile(step.program), step.arguments, plain);
        const ProgramOutcome unicodeRun = runProgram(programFile(step.program), named, unicode);
        ASSERT_EQ(plainRun.status, 0) << said << ": " << plainRun.output << plainRun.errors;
        EXPECT_EQ(unicodeRun.status, 0) << said;
        EXPECT_EQ(lines(unicodeRun.output), withUnicodeNames(lines(plainRun.output))) << said;
        EXPECT_EQ(lines(unicodeRun.errors), withUnicodeNames(lines(plainRun.errors))) << said;
        std::vector<std::string> expected;
        for (const std::string& name : entryNames(plain)) {
            expected.push_back(unicodeName(name));
            EXPECT_TRUE(bytesOf(plain / pathOf(name)) == bytesOf(unicode / pathOf(unicodeName(name))))
                << said << ": " << unicodeName(name) << " differs from " << name;
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(entryNames(unicode), expected) << said << ": other files, or files left behind";
    }
}

TEST(UnicodeNames, AMissingFileIsNamedInTheFormOfWhereMessagesGo)
{
    TempDir dir;
    const fs::path folder = pathOf(dir.file("run"));
    fs::create_directories(folder);
    // é and è are Windows-1252 letters; the Japanese are not.
    const std::string name = "\xC3\xA9\xC3\xA8日本";
#if defined(_WIN32)
    const std::string shown = "\xE9\xE8日本";
#else
    const std::string shown = name;
#endif
    const ProgramOutcome converted = runProgram(TEST_CONVERTER_PROGRAM, {"-i", name + ".bmp", "-o", "out.gp32"}, folder);
    EXPECT_EQ(converted.status, 1);
    EXPECT_EQ(lines(converted.output), "ERREUR : '" + shown + ".bmp' ne peut pas \xEAtre ouvert.\n");
    const ProgramOutcome viewed = runProgram(TEST_VIEWER_PROGRAM, {"--width", "4", name + ".gp32", "out.bmp"}, folder);
    EXPECT_EQ(viewed.status, 1);
    EXPECT_EQ(lines(viewed.errors), "gp32view: cannot open '" + shown + ".gp32': No such file or directory\n");
    EXPECT_TRUE(entryNames(folder).empty());
}
