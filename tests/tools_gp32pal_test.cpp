// gp32pal's command line, the order of its checks, and what it leaves on
// disk, through the whole program.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/BitmapBuilder.h"
#include "support/PaletteBuilderSupport.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The literal is split after \xE9 because a hex escape takes in as many hex digits as follow, and
// the "c" of the next part is one.
const std::string noSource = "ERREUR : Fichier Source non sp\xE9" "cifi\xE9.";
const std::string noTarget = "ERREUR : Fichier Cible non sp\xE9" "cifi\xE9.";
const std::string badKey = "ERREUR : 'bad' n'est pas une couleur RRGGBB.\n";
const std::string loading = "Loading a 2x1 8bits (256 colors) picture...\nReading palette...\n";

// "@name" stands for that file in the test's folder, in arguments and in
// the expected output.
std::string named(const TempDir& dir, std::string text)
{
    // A name runs up to a quote or a space, so "'@p.pal'..." yields p.pal and leaves the quote in
    // place. File names used with "@" can therefore hold neither character.
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
        std::size_t end = at + 1;
        while (end < text.size() && text[end] != '\'' && text[end] != ' ')
            ++end;
        const std::string path = dir.file(text.substr(at + 1, end - at - 1));
        text.replace(at, end - at, path);
        // The search goes on after the inserted path, so an "@" inside the folder's own path is
        // not expanded in turn.
        at += path.size();
    }
    return text;
}

// A 2 x 1 palettized bitmap: magenta, then red.
void writeSource(const TempDir& dir)
{
    BitmapBuilder bmp;
    bmp.size(2, 1, 8).withPalette({255, 0, 255, 0, 0, 255}).withIndices({0, 1});
    writeBytes(dir.file("in.bmp"), bmp.build());
}

}  // namespace

// Most refused cases name a missing source or hold a second error, so the message that comes out
// shows which check ran first.
TEST(PaletteBuilder, ChecksComeInTheirOrderBeforeAnySourceIsRead)
{
    TempDir dir;
    writeSource(dir);
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string output;
    };
    const std::string saving = "Saving GP32 palette file '@p.pal'...\n";
    // The order shown is: an option without its value, no source, no target, a bad key, a target
    // that is also a source, then opening the sources. "-ofoo" fails because the value must be the
    // next argument, and "@./in.bmp" shows that two spellings of one file are recognised. The
    // length 23 keeps the text after the embedded null character, where a plain literal would end.
    // "-x/p.pal" is relative to the working directory and counts on there being no folder "-x"
    // there.
    const Case cases[] = {
        {{"-ofoo"}, 1, "ERREUR : Flag -o sans valeur.\n"},
        {{"@missing.bmp", "-O"}, 1, "ERREUR : Flag -O sans valeur.\n"},
        {{"@missing.bmp", "--key"}, 1, "ERREUR : Flag --key sans valeur.\n"},
        {{"-o", "@p.pal", "--key=bad"}, 1, noSource},
        {{"@missing.bmp", "--key=bad"}, 1, noTarget},
        {{"@missing.bmp", "-o", "@p.pal", "--key", "bad"}, 1, badKey},
        {{"@in.bmp", "-o", "@in.bmp", "--key", "bad"}, 1, badKey},
        {{"@missing.bmp", "@in.bmp", "-o", "@./in.bmp"}, 1,
         "ERREUR : '@./in.bmp' et '@in.bmp' sont le m\xEAme fichier.\n"},
        // Unknown options are noted and skipped, in the order given; a
        // value is the next argument whatever it looks like.
        {{"-i", "@in.bmp", "--use-palette=x", "-", "-o", "-x/p.pal"}, 1,
         "INFO : -i Flag ignor\xE9.\nINFO : -- Flag ignor\xE9.\n" + std::string("INFO : -\0 Flag ignor\xE9.\n", 23) +
             loading + "Palette: 3 colors.\nSaving GP32 palette file '-x/p.pal'...\n"
             "ERREUR : '-x/p.pal' ne peut pas \xEAtre ouvert en lecture !\n\n"},
        {{"-i", "@in.bmp", "-o", "@p.pal"}, 0,
         "INFO : -i Flag ignor\xE9.\n" + loading + "Palette: 3 colors.\n" + saving},
        // --quiet anywhere silences the notices before it too; errors stay.
        {{"-x", "@in.bmp", "-o", "@p.pal", "--quiet"}, 0, ""},
        {{"-x", "@missing.bmp", "-o", "@p.pal", "--quiet"}, 1, "ERREUR : '@missing.bmp' ne peut pas \xEAtre ouvert.\n"},
        // The last -o counts; the key is the last one given.
        {{"-o", "@other.pal", "@in.bmp", "-o", "@p.pal", "--key", "bad", "--key=ff00ff"}, 0,
         loading + "Palette: 2 colors.\n" + saving},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments;
        for (const std::string& argument : c.arguments)
            arguments.push_back(named(dir, argument));
        // Only the last argument labels a failure, which is enough to find the case in the table
        // together with the output.
        SCOPED_TRACE(arguments.back());
        const RunResult run = runPaletteBuilderWith(arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.output, named(dir, c.output));
    }
    EXPECT_FALSE(std::ifstream(dir.file("other.pal")).good()) << "an -o replaced by a later one is not written";
}

TEST(PaletteBuilder, TransparentAndKeyedPixelsAreLeftOutAtEveryDepth)
{
    TempDir dir;
    // 32 bits: alpha 128 is transparent, 129 is not.
    BitmapBuilder alpha;
    // Bytes go blue, green, red, alpha: red at 128, green at 129 and blue at 0. Green alone is
    // opaque, so the red expected below has to come from in.bmp.
    alpha.size(3, 1, 32).withPixels({0, 0, 255, 128, 0, 255, 0, 129, 255, 0, 0, 0});
    writeBytes(dir.file("alpha.bmp"), alpha.build());
    // 8 bits: the key applies to palette entries too.
    writeSource(dir);
    // The key F800F8 is not the bitmap's FF00FF, yet it must match: 0xF8 >> 3 and 0xFF >> 3 are
    // both 31, so the two are one GP32 colour.
    const RunResult run = runPaletteBuilderWith(
        {"--key", "F800F8", dir.file("alpha.bmp"), dir.file("in.bmp"), "-o", dir.file("p.pal"), "--quiet"});
    ASSERT_EQ(run.status, 0) << run.output;
    // The file is 256 words of two bytes, low byte first, with zeros in the entries not used.
    // Comparing the whole of it also checks that neither magenta nor blue got in.
    Bytes expected(512, 0);
    const unsigned words[] = {0x0000, 0x07C0, 0xF800};  // entry 0, green, red
    for (std::size_t i = 0; i < 3; ++i) {
        expected[2 * i] = std::uint8_t(words[i]);
        expected[2 * i + 1] = std::uint8_t(words[i] >> 8);
    }
    EXPECT_EQ(readBytes(dir.file("p.pal")), expected);
}

TEST(PaletteBuilder, ARefusedRunLeavesTheOldPaletteAsItWas)
{
    TempDir dir;
    writeSource(dir);
    BitmapBuilder many;
    many.size(16, 16, 24);
    // Blue and green each take 16 values in steps of 16, which is two 5-bit levels, so the 256
    // colours stay distinct as GP32 words. That is one more than the 255 that fit beside entry 0.
    for (int i = 0; i < 256; ++i)
        many.pixels.insert(many.pixels.end(), {std::uint8_t(i % 16 * 16), std::uint8_t(i / 16 * 16), 64});
    writeBytes(dir.file("256.bmp"), many.build());
    const Bytes old{'o', 'l', 'd'};
    struct Case {
        std::vector<std::string> sources;
        std::string last;  // the last line printed
    };
    // The second case puts the missing file before the picture with too many colours, and the
    // missing file is the error expected.
    const Case cases[] = {
        {{"256.bmp"}, "ERREUR : plus de 255 couleurs GP32 dans ces images, \xE0 r\xE9" "duire avant la conversion.\n"},
        {{"in.bmp", "missing.bmp", "256.bmp"}, "ERREUR : '@missing.bmp' ne peut pas \xEAtre ouvert.\n"},
    };
    for (const Case& c : cases) {
        // Written anew for each case, so that one case's result cannot hide or cause a failure in
        // the next.
        writeBytes(dir.file("p.pal"), old);
        std::vector<std::string> arguments{"-o", dir.file("p.pal")};
        for (const std::string& source : c.sources)
            arguments.push_back(dir.file(source));
        const RunResult run = runPaletteBuilderWith(arguments);
        EXPECT_EQ(run.status, 1);
        const std::string last = named(dir, c.last);
        // Without this check a shorter output would make the unsigned subtraction below wrap
        // round, and substr would throw instead of the test failing with a clear message.
        ASSERT_GE(run.output.size(), last.size());
        EXPECT_EQ(run.output.substr(run.output.size() - last.size()), last);
        EXPECT_EQ(readBytes(dir.file("p.pal")), old);
    }
}
