// The command-line scan: every field, every notice, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/CommandLine.h"

namespace {

struct Scanned {
    RunSettings settings;
    std::string output;
};

Scanned scan(const std::vector<const char*>& arguments)
{
    std::vector<const char*> argv{"gp32conv"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ::testing::internal::CaptureStdout();
    const RunSettings settings = scanArguments(int(argv.size()), argv.data());
    std::fflush(stdout);
    return {settings, ::testing::internal::GetCapturedStdout()};
}

std::string text(const char* value)
{
    return value == nullptr ? "<absent>" : value;
}

}  // namespace

TEST(DriverScan, ValueOptionsTakeTheNextArgumentWhateverItIs)
{
    const Scanned s = scan({"-i", "-o", "out.bin"});
    EXPECT_EQ(text(s.settings.sourceName), "-o");
    EXPECT_EQ(s.settings.targetName, nullptr);
    EXPECT_EQ(s.output, "INFO : Je ne comprends pas 'out.bin'. Je l'ignore donc.\n");
}

TEST(DriverScan, EveryOptionSetsItsField)
{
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

TEST(DriverScan, NothingIsSetByDefault)
{
    const Scanned s = scan({"-x"});
    EXPECT_EQ(s.settings.sourceName, nullptr);
    EXPECT_EQ(s.settings.targetName, nullptr);
    EXPECT_EQ(s.settings.transformList, nullptr);
    EXPECT_FALSE(s.settings.indexedMode);
    EXPECT_FALSE(s.settings.runLength);
    EXPECT_EQ(s.settings.paletteName, nullptr);
    EXPECT_EQ(s.settings.arrayName, nullptr);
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
    const Case cases[] = {
        {{"-i"}, 'i'}, {{"-o", "x", "-O"}, 'O'}, {{"-T"}, 'T'}, {{"-pGP32"}, 'p'}, {{"-Pgp32"}, 'P'},
        {{"-pfoo"}, '\0'}, {{"-f"}, '\0'}, {{"-i", "a", "-o", "b"}, '\0'},
    };
    for (const Case& c : cases) {
        const Scanned s = scan(c.arguments);
        EXPECT_EQ(s.settings.valueMissingFor, c.letter) << c.arguments.front();
    }
}
