// The command-line scan: every field, every notice, in order, and what an
// option left out asks for.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "driver/CommandLine.h"
#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"

namespace {

// One scan's two results side by side, so that a test can check the fields and the notices of the
// same call.
struct Scanned {
    RunSettings settings;
    std::string output;
};

Scanned scan(const std::vector<const char*>& arguments)
{
    // The program's name takes index 0, as in main, and the arguments under test follow it. Unlike
    // main's array this one has no null pointer at the end, so the scan may go by the count alone.
    std::vector<const char*> argv{"gp32conv"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ::testing::internal::CaptureStdout();
    const RunSettings settings = scanArguments(int(argv.size()), argv.data());
    // The capture redirects the file descriptor, so text still waiting in stdio's buffer has to go
    // out before the capture is read back.
    std::fflush(stdout);
    return {settings, ::testing::internal::GetCapturedStdout()};
}

std::string text(const char* value)
{
    // A std::string must not be built from a null pointer. The marker also keeps an option left
    // out apart from one given with an empty value.
    return value == nullptr ? "<absent>" : value;
}

}  // namespace

TEST(DriverScan, ValueOptionsTakeTheNextArgumentWhateverItIs)
{
    // "-i" consumes "-o" as its value, so "out.bin" has no option before it and is reported as a
    // stray word.
    const Scanned s = scan({"-i", "-o", "out.bin"});
    EXPECT_EQ(text(s.settings.sourceName), "-o");
    EXPECT_EQ(s.settings.targetName, nullptr);
    EXPECT_EQ(s.output, "INFO : Je ne comprends pas 'out.bin'. Je l'ignore donc.\n");
}

TEST(DriverScan, EveryOptionSetsItsField)
{
    // Capitals work like small letters here, but the tail of -F is kept letter for letter, and the
    // scan gives no notice about its contents.
    const Scanned s = scan({"-I", "a.bmp", "-O", "b.bin", "-FlXy", "-8", "-R", "-pGP32", "pal.bin", "-T", "pic"});
    EXPECT_EQ(s.output, "");
    EXPECT_EQ(text(s.settings.sourceName), "a.bmp");
    EXPECT_EQ(text(s.settings.targetName), "b.bin");
    EXPECT_EQ(text(s.settings.transformList), "lXy");
    EXPECT_TRUE(s.settings.indexedMode);
    EXPECT_TRUE(s.settings.runLength);
    EXPECT_EQ(text(s.settings.paletteName), "pal.bin");
    EXPECT_EQ(text(s.settings.arrayName), "pic");
    EXPECT_EQ(s.settings.valueMissingFor, '\0');
}

TEST(DriverScan, OptionsLeftOutAskForNothingEvenAfterARunThatGaveThemAll)
{
    // A run with every option, then one with only the names, in the same
    // process: the second writes the raw picture top row first (no -f is one
    // vertical flip) and no other file, whatever the first asked for.
    TempDir dir;
    BitmapBuilder bmp;
    bmp.size(1, 2, 24).withPixels({255, 0, 0, /**/ 0, 0, 255});  // blue bottom row, red top row
    writeBytes(dir.file("in.bmp"), bmp.build());
    const RunResult everything = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("first.idx"), "-fL",
                                                   "-8", "-r", "-pgp32", dir.file("first.pal"), "-t", "name"});
    // The second run proves something only if the first really used every option, so a failure
    // ends the test here.
    ASSERT_EQ(everything.status, 0) << everything.output;

    const RunResult namesOnly = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out.gp32")});
    EXPECT_EQ(namesOnly.status, 0);
    EXPECT_EQ(namesOnly.output, "Loading a 1x2 24bits (0 colors) picture...\n");
    // Each pixel is 16 bits, low byte first, with the lowest bit set as a flag: red is 31 << 11 |
    // 1 = 0xF801, blue 31 << 1 | 1 = 0x003F.
    EXPECT_EQ(readBytes(dir.file("out.gp32")), (std::vector<std::uint8_t>{0x01, 0xF8, 0x3F, 0x00}));  // red, blue
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("")))
        files.insert(entry.path().filename().string());
    // The set makes the order of the directory listing irrelevant, and comparing it whole also
    // catches a file nobody expected.
    EXPECT_EQ(files, (std::set<std::string>{"in.bmp", "first.idx", "first.pal", "out.gp32"}));
}

TEST(DriverScan, TailsAreIgnoredExceptForFAndP)
{
    const Scanned s = scan({"-ifoo", "a.bmp", "-obar", "b.bin", "-8x", "-rz", "-tq", "n"});
    EXPECT_EQ(text(s.settings.sourceName), "a.bmp");
    EXPECT_EQ(text(s.settings.targetName), "b.bin");
    EXPECT_TRUE(s.settings.indexedMode);
    EXPECT_TRUE(s.settings.runLength);
    EXPECT_EQ(text(s.settings.arrayName), "n");
    EXPECT_EQ(s.output, "");
}

TEST(DriverScan, LaterOptionsReplaceEarlierOnes)
{
    const Scanned s = scan({"-i", "a.bmp", "-i", "b.bmp", "-fL", "-f", "-t", "one", "-t", "two"});
    EXPECT_EQ(text(s.settings.sourceName), "b.bmp");
    // The bare -f replaces "L" with an empty list, which is not the same as "<absent>".
    EXPECT_EQ(text(s.settings.transformList), "");
    EXPECT_EQ(text(s.settings.arrayName), "two");
}

TEST(DriverScan, PaletteTypeIsComparedWithoutCase)
{
    for (const char* type : {"-pgp32", "-pGP32", "-PGp32", "-pgP32"}) {
        const Scanned s = scan({type, "pal.bin"});
        EXPECT_EQ(text(s.settings.paletteName), "pal.bin") << type;
        EXPECT_EQ(s.output, "") << type;
    }
}

TEST(DriverScan, UnknownPaletteTypeLeavesTheNextArgumentToTheScan)
{
    // The type must match as a whole: "gp3" is too short, "gp32x" too long, and a bare -P has an
    // empty one. A refused type takes no value, so "pal.bin" and "x" are scanned as stray words.
    // The notice repeats the option letter in the case it was typed.
    const Scanned s = scan({"-pfoo", "pal.bin", "-P", "-pgp3", "-pgp32x", "x"});
    EXPECT_EQ(s.settings.paletteName, nullptr);
    EXPECT_EQ(s.output,
              "INFO : Flag -p : Type de palette inconnu 'foo'\n"
              "INFO : Je ne comprends pas 'pal.bin'. Je l'ignore donc.\n"
              "INFO : Flag -P : Type de palette inconnu ''\n"
              "INFO : Flag -p : Type de palette inconnu 'gp3'\n"
              "INFO : Flag -p : Type de palette inconnu 'gp32x'\n"
              "INFO : Je ne comprends pas 'x'. Je l'ignore donc.\n");
}

TEST(DriverScan, UnknownLettersAreReportedInOrder)
{
    // -8 exists in that one form only; a lone "-" has the letter NUL.
    const Scanned s = scan({"-x", "stray", "-h", "-", "-9"});
    // The NUL is added as a single character because a std::string made from a literal stops at
    // the first NUL. The comparison covers the full length, so the text after it is checked too.
    EXPECT_EQ(s.output, std::string("INFO : -x Flag ignor\xE9.\n"
                                    "INFO : Je ne comprends pas 'stray'. Je l'ignore donc.\n"
                                    "INFO : -h Flag ignor\xE9.\n"
                                    "INFO : -") +
                            '\0' +
                            " Flag ignor\xE9.\n"
                            "INFO : -9 Flag ignor\xE9.\n");
}

TEST(DriverScan, ValueOptionStandingLastIsRecordedAsTyped)
{
    struct Case {
        std::vector<const char*> arguments;
        char letter;
    };
    // In "-o x -O" the first option has its value and only the last lacks one, so 'O' is recorded.
    // "-pfoo" and "-f" may stand last without a record, since neither waits for a value.
    const Case cases[] = {
        {{"-i"}, 'i'}, {{"-o", "x", "-O"}, 'O'}, {{"-T"}, 'T'}, {{"-pGP32"}, 'p'}, {{"-Pgp32"}, 'P'},
        {{"-pfoo"}, '\0'}, {{"-f"}, '\0'}, {{"-i", "a", "-o", "b"}, '\0'},
    };
    for (const Case& c : cases) {
        const Scanned s = scan(c.arguments);
        EXPECT_EQ(s.settings.valueMissingFor, c.letter) << c.arguments.front();
    }
}
