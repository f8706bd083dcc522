// The whole run: messages in order, which output is written, exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"

namespace {

// The bytes are Latin-1, with E9 for the accented e. The literal is split because c is a hex digit
// and would otherwise be read as part of the escape. There is no newline at the end, and the exact
// comparisons below rely on that.
const std::string noSource = "ERREUR : Fichier Source non sp\xE9" "cifi\xE9.";
const std::string noTarget = "ERREUR : Fichier Cible non sp\xE9" "cifi\xE9.";

// Stores one red and one blue pixel as blue, green, red bytes, and returns the full path for use
// as an argument.
std::string writeSmallBitmap(const TempDir& dir, const std::string& name = "in.bmp")
{
    BitmapBuilder bmp;
    bmp.size(1, 2, 24).withPixels({0, 0, 255, 255, 0, 0});
    const std::string path = dir.file(name);
    writeBytes(path, bmp.build());
    return path;
}

}  // namespace

TEST(DriverRun, MissingNamesEndTheRunBeforeAnyFileIsOpened)
{
    TempDir dir;
    const std::string source = writeSmallBitmap(dir);
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
    };
    // An option that takes a value consumes the next argument even if it starts with a dash: in
    // "-i -o out" the source becomes "-o", out is a stray word, and only the target is missing.
    // With both names missing, only the source is reported.
    const Case cases[] = {
        {{}, noSource},
        {{"a.bmp"}, "INFO : Je ne comprends pas 'a.bmp'. Je l'ignore donc.\n" + noSource},
        {{"-i", source}, noTarget},
        {{"-o", dir.file("out")}, noSource},
        {{"-i", "-o", dir.file("out")}, "INFO : Je ne comprends pas '" + dir.file("out") + "'. Je l'ignore donc.\n" + noTarget},
        {{"-x", "-i", source}, "INFO : -x Flag ignor\xE9.\n" + noTarget},
        // A value option standing last is reported after the scan's notices,
        // before the missing names.
        {{"-q", "-o"}, "INFO : -q Flag ignor\xE9.\nERREUR : Flag -o sans valeur.\n"},
        {{"-i", source, "-o", dir.file("out"), "-T"}, "ERREUR : Flag -T sans valeur.\n"},
        {{"-i", source, "-o", dir.file("out"), "-8", "-PGP32"}, "ERREUR : Flag -P sans valeur.\n"},
        {{"-I"}, "ERREUR : Flag -I sans valeur.\n"},
    };
    for (const Case& c : cases) {
        const RunResult run = runConverterWith(c.arguments);
        EXPECT_EQ(run.status, 1) << c.output;
        EXPECT_EQ(run.output, c.output);
        EXPECT_FALSE(std::filesystem::exists(dir.file("out"))) << c.output;
    }
}

TEST(DriverRun, NoticesAloneLeaveASuccessfulRun)
{
    TempDir dir;
    const std::string source = writeSmallBitmap(dir);
    const RunResult run = runConverterWith({"stray", "-i", source, "-o", dir.file("out"), "-z", "-pbmp"});
    EXPECT_EQ(run.status, 0);
    // Notices follow the order of the arguments and come before the loading line.
    EXPECT_EQ(run.output,
              "INFO : Je ne comprends pas 'stray'. Je l'ignore donc.\n"
              "INFO : -z Flag ignor\xE9.\n"
              "INFO : Flag -p : Type de palette inconnu 'bmp'\n"
              "Loading a 1x2 24bits (0 colors) picture...\n");
    // Two pixels at one 16-bit word each give 4 bytes.
    EXPECT_EQ(readBytes(dir.file("out")).size(), 4u);
}

TEST(DriverRun, TheLastSourceNamedIsLoaded)
{
    TempDir dir;
    const std::string first = dir.file("missing.bmp");
    const std::string second = writeSmallBitmap(dir, "b.bmp");
    // The upper-case -I replaces the value of -i. Exact output with no error line shows that the
    // missing first file caused no complaint.
    const RunResult run = runConverterWith({"-i", first, "-I", second, "-o", dir.file("out")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "Loading a 1x2 24bits (0 colors) picture...\n");
}

TEST(DriverRun, UnreadableOrRefusedSourceMakesNoOutput)
{
    TempDir dir;
    // 20 bytes cannot hold the 54 bytes of headers.
    writeBytes(dir.file("short.bmp"), std::vector<std::uint8_t>(20, 0));
    for (const std::string& source : {dir.file("missing.bmp"), dir.file("short.bmp")}) {
        const RunResult run = runConverterWith({"-i", source, "-o", dir.file("out")});
        EXPECT_EQ(run.status, 1);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The reason after the path differs between the two sources and is left open.
        EXPECT_EQ(run.output.rfind("ERREUR : '" + source + "' ", 0), 0u) << run.output;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out")));
    }
}
