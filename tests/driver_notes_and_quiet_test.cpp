// Long options, the notes for options that do nothing, and --quiet, through
// the whole converter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"

namespace {

// The literal is split after \xE9 because a hex escape takes every hex digit that follows:
// unsplit, the c of "cifi" would be read as part of the escape. The accented letters are single
// Latin-1 bytes, and outputs are compared byte for byte. This message has no newline at its end,
// unlike the notes below.
const std::string noSource = "ERREUR : Fichier Source non sp\xE9" "cifi\xE9.";
const std::string dashIgnored = "INFO : -- Flag ignor\xE9.\n";
// Each note is a whole line with its newline, so a case can join them with + in the order it
// expects them to be printed.
const std::string runLengthIdle = "INFO : -r sans -8 : ignor\xE9.\n";
const std::string paletteIdle = "INFO : -pgp32 sans -8 : ignor\xE9.\n";
const std::string arrayIdle = "INFO : -t avec -8 : ignor\xE9.\n";
const std::string loading8 = "Loading a 2x2 8bits (256 colors) picture...\nReading palette...\n";
const std::string loading24 = "Loading a 20x20 24bits (0 colors) picture...\n";

// "@name" stands for that file in the test's folder.
std::vector<std::string> inFolder(const TempDir& dir, std::vector<std::string> arguments)
{
    // The arguments came in by value, so the case table keeps its "@" names. Only a leading "@" is
    // replaced, and an empty argument passes through unchanged, which the empty palette name case
    // relies on.
    for (std::string& argument : arguments)
        if (!argument.empty() && argument[0] == '@')
            argument = dir.file(argument.substr(1));
    return arguments;
}

// Puts real paths into an expected output. A name runs from "@" to the next single quote: in
// "'@p8.bmp'" the "@" is at 1 and the quote at 8, so the six characters "p8.bmp" are looked up and
// seven are replaced.
std::string named(const TempDir& dir, const std::string& text)
{
    std::string result = text;
    for (std::size_t at = result.find('@'); at != std::string::npos; at = result.find('@', at)) {
        const std::size_t end = result.find('\'', at);
        const std::string path = dir.file(result.substr(at + 1, end - at - 1));
        result.replace(at, end - at, path);
        // Searching resumes after the inserted path, so an "@" inside the folder's own path is not
        // taken for another name.
        at += path.size();
    }
    return result;
}

// A 2 x 2 palettized bitmap, and a 24-bit one of 400 colours.
void writeSources(const TempDir& dir)
{
    BitmapBuilder small;
    small.size(2, 2, 8).withPalette({0, 0, 255, 0, 255, 0}).withIndices({0, 1, 1, 0});
    writeBytes(dir.file("p8.bmp"), small.build());
    BitmapBuilder many;
    many.size(20, 20, 24);
    // The first byte wraps every 32 pixels and the second then goes up by 8: pixel 33 gives 264
    // mod 256 = 8, and 8. Steps of 8 keep all 400 colours distinct even when channels are cut to 5
    // bits, so they cannot fit in 256 entries.
    for (int i = 0; i < 400; ++i)
        many.pixels.insert(many.pixels.end(), {std::uint8_t(i * 8), std::uint8_t(i / 32 * 8), 0});
    writeBytes(dir.file("t24.bmp"), many.build());
}

struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    std::string output;  // "@name" inside quotes stands for that file in the folder
};

// Runs the cases in order in one folder, so files written by one case are still there for the
// next. The whole output must match, so an extra, missing or misplaced line fails. EXPECT rather
// than ASSERT lets the remaining cases run, and the text in "what" tells which one failed.
void expectRuns(const TempDir& dir, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        const RunResult run = runConverterWith(inFolder(dir, c.arguments));
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_EQ(run.output, named(dir, c.output)) << c.what;
    }
}

}  // namespace

// The expected order is the scan's notices, the idle notes with -r ahead of -pgp32, then the
// C-name check, then loading. A missing name or value ends the run before any idle note, so those
// cases expect the error alone.
TEST(DriverNotes, OptionsThatDoNothingAreNotedInAFixedOrderAndTheRunGoesOn)
{
    TempDir dir;
    writeSources(dir);
    expectRuns(dir, {
        {"-r without -8", {"-i", "@p8.bmp", "-o", "@a.gp32", "-r"}, 0, runLengthIdle + loading8},
        {"-R, in the lower-case form", {"-i", "@p8.bmp", "-o", "@a.gp32", "-R"}, 0, runLengthIdle + loading8},
        {"-PGP32 without -8", {"-i", "@p8.bmp", "-o", "@a.gp32", "-PGP32", "@a.pal"}, 0, paletteIdle + loading8},
        {"an empty palette name still counts", {"-i", "@p8.bmp", "-o", "@a.gp32", "-pgp32", ""}, 0,
         paletteIdle + loading8},
        {"-t with -8", {"-i", "@p8.bmp", "-o", "@a.idx", "-t", "pic", "-8"}, 0,
         arrayIdle + loading8 + "Already palettized. Skip PALETTIZATION sequence!\n"},
        {"both without -8, -r first whatever the order typed",
         {"-pgp32", "@a.pal", "-i", "@p8.bmp", "-r", "-o", "@a.c", "-t", "pic"}, 0,
         runLengthIdle + paletteIdle + loading8},
        {"after the scan's own notices", {"stray", "-r", "-i", "@p8.bmp", "-o", "@a.gp32"}, 0,
         "INFO : Je ne comprends pas 'stray'. Je l'ignore donc.\n" + runLengthIdle + loading8},
        {"not before a missing name", {"-r", "-i", "@p8.bmp"}, 1,
         "ERREUR : Fichier Cible non sp\xE9" "cifi\xE9."},
        {"not before a missing value", {"-r", "-i", "@p8.bmp", "-o"}, 1, "ERREUR : Flag -o sans valeur.\n"},
        {"before the C-name check", {"-i", "@p8.bmp", "-o", "@a.c", "-r", "-t", "1st"}, 1,
         runLengthIdle + "ERREUR : '1st' n'est pas un nom de tableau C.\n"},
        {"an unknown palette type sets no palette file", {"-i", "@p8.bmp", "-o", "@a.gp32", "-pbmp", "x"}, 0,
         "INFO : Flag -p : Type de palette inconnu 'bmp'\nINFO : Je ne comprends pas 'x'. Je l'ignore donc.\n" +
             loading8},
    });
}

// A notice cannot be printed as soon as the scan meets its argument: "stray" and -x come before a
// --quiet that stands last, and the output must still be empty.
TEST(DriverQuiet, ARunThatWorksPrintsNothing)
{
    TempDir dir;
    writeSources(dir);
    expectRuns(dir, {
        {"raw", {"--quiet", "-i", "@p8.bmp", "-o", "@a.gp32"}, 0, ""},
        {"C source", {"-i", "@p8.bmp", "-o", "@a.c", "-t", "pic", "--quiet"}, 0, ""},
        {"indices and palette file", {"-i", "@p8.bmp", "--quiet", "-o", "@a.rle", "-8", "-r", "-pgp32", "@a.pal"},
         0, ""},
        {"notes and the scan's notices before --quiet too",
         {"stray", "-x", "-r", "-i", "@p8.bmp", "-o", "@a.gp32", "--quiet"}, 0, ""},
        {"twice", {"--quiet", "-i", "@p8.bmp", "-o", "@a.gp32", "--quiet"}, 0, ""},
    });
}

// Quiet drops notices and progress but not errors, so the stray argument goes unmentioned while
// the missing source is still reported.
TEST(DriverQuiet, FailuresKeepTheirErrorLinesExactly)
{
    TempDir dir;
    writeSources(dir);
    // Sixty bytes of "x" give a file that opens but does not start with the "BM" signature, which
    // separates a refused source from one that cannot be opened.
    writeBytes(dir.file("text.bmp"), std::vector<std::uint8_t>(60, 'x'));
    // Both lines count as errors and survive --quiet. The "Can't save palette..." line is added in
    // the case itself because that run also asks for a palette file.
    const std::string tooMany = "Can't do PALETTIZATION... :(\nERREUR : '@t24.bmp' : plus de 256 couleurs GP32, "
                                "\xE0 r\xE9" "duire avant la conversion.\n";
    expectRuns(dir, {
        {"no source, after a stray argument", {"stray", "--quiet"}, 1, noSource},
        {"a missing value", {"--quiet", "-i"}, 1, "ERREUR : Flag -i sans valeur.\n"},
        {"a source that cannot be opened", {"--quiet", "-i", "@none.bmp", "-o", "@a.gp32"}, 1,
         "ERREUR : '@none.bmp' ne peut pas \xEAtre ouvert.\n"},
        {"a refused source", {"--quiet", "-i", "@text.bmp", "-o", "@a.gp32"}, 1,
         "ERREUR : '@text.bmp' n'est pas un bitmap.\n"},
        {"too many colours for -8", {"--quiet", "-i", "@t24.bmp", "-o", "@a.idx", "-8", "-pgp32", "@a.pal"}, 1,
         tooMany + "Can't save palette...\n"},
        {"a target that cannot be made", {"--quiet", "-i", "@p8.bmp", "-o", "@none/a.gp32"}, 1,
         "ERREUR : '@none/a.gp32' ne peut pas \xEAtre ouvert en lecture !\n\n"},
        {"the same file", {"--quiet", "-i", "@p8.bmp", "-o", "@p8.bmp"}, 1,
         "ERREUR : '@p8.bmp' et '@p8.bmp' sont le m\xEAme fichier.\n"},
    });
    // The note before a write that then fails goes with the others.
    if (fullDeviceOpens()) {
        // On Linux /dev/full opens normally but every write to it fails for lack of space, so the
        // error comes after the point where the saving note would be printed.
        const RunResult run =
            runConverterWith(inFolder(dir, {"--quiet", "-i", "@p8.bmp", "-o", "@a.idx", "-8", "-pgp32", "/dev/full"}));
        EXPECT_EQ(run.status, 1);
        // rfind with position 0 can match only at the very start, so this is a prefix test. It
        // proves that no note comes before the error, and leaves the text after the parenthesis
        // unchecked.
        EXPECT_EQ(run.output.rfind("ERREUR : '/dev/full' n'a pas pu \xEAtre \xE9" "crit enti\xE8rement (", 0), 0u)
            << run.output;
    }
}

// An option that takes a value consumes the next argument whatever it looks like, so --quiet after
// -pgp32 is a palette name and the run stays talkative. Near misses such as --quiet=1 get the
// ignored note, and the loading lines in every case show that nothing was silenced.
TEST(DriverQuiet, OnlyTheExactLongOptionCountsAndAValueIsAlwaysTheNextArgument)
{
    TempDir dir;
    writeSources(dir);
    expectRuns(dir, {
        {"a value named --quiet", {"-i", "@p8.bmp", "-o", "@a.gp32", "-pgp32", "--quiet"}, 0,
         paletteIdle + loading8},
        {"--Quiet", {"--Quiet", "-i", "@p8.bmp", "-o", "@a.gp32"}, 0, dashIgnored + loading8},
        {"--quiet=1", {"--quiet=1", "-i", "@p8.bmp", "-o", "@a.gp32"}, 0, dashIgnored + loading8},
        {"--quieter", {"--quieter", "-i", "@p8.bmp", "-o", "@a.gp32"}, 0, dashIgnored + loading8},
        {"--", {"--", "-i", "@p8.bmp", "-o", "@a.gp32"}, 0, dashIgnored + loading8},
        {"--frobnicate", {"--frobnicate", "-i", "@p8.bmp", "-o", "@a.gp32"}, 0, dashIgnored + loading8},
        {"-quiet is the letter q", {"-quiet", "-i", "@p8.bmp", "-o", "@a.gp32"}, 0,
         "INFO : -q Flag ignor\xE9.\n" + loading8},
    });
}
