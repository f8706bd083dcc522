// --help and --version: whole first arguments only; everything else is
// scanned as it always was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

const std::string noSource = "ERREUR : Fichier Source non sp\xE9" "cifi\xE9.";
const std::string noTarget = "ERREUR : Fichier Cible non sp\xE9" "cifi\xE9.";
const std::string dashIgnored = "INFO : -- Flag ignor\xE9.\n";

std::string usageText()
{
    return runConverterWith({"--help"}).output;
}

}  // namespace

TEST(DriverUsage, HelpAndVersionAsTheFirstArgumentEndTheRunWithSuccess)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
    };
    const Case cases[] = {
        {{"--help"}, usageText()},
        // Whatever follows is not looked at: no notices, no conversion.
        {{"--help", "-i", "missing.bmp", "-o", "out", "-x"}, usageText()},
        {{"--version"}, "gp32conv " GP32CONV_VERSION "\n"},
        {{"--version", "--help"}, "gp32conv " GP32CONV_VERSION "\n"},
    };
    for (const Case& c : cases) {
        const RunResult run = runConverterWith(c.arguments);
        EXPECT_EQ(run.status, 0) << c.arguments[0];
        EXPECT_EQ(run.output, c.output);
    }
}

TEST(DriverUsage, OtherSpellingsAndPlacesAreScannedAsUsual)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
    };
    const Case cases[] = {
        // The letter of "--anything" is '-', an unknown one.
        {{"--helpx"}, dashIgnored + noSource},
        {{"--HELP"}, dashIgnored + noSource},
        {{"--foo"}, dashIgnored + noSource},
        {{"-h"}, "INFO : -h Flag ignor\xE9.\n" + noSource},
        {{"-help"}, "INFO : -h Flag ignor\xE9.\n" + noSource},
        {{"help"}, "INFO : Je ne comprends pas 'help'. Je l'ignore donc.\n" + noSource},
        {{"x.bmp", "--help"}, "INFO : Je ne comprends pas 'x.bmp'. Je l'ignore donc.\n" + dashIgnored + noSource},
        {{"-i", "a.bmp", "--version"}, dashIgnored + noTarget},
        // A value is the next argument, whatever it looks like.
        {{"-o", "--help"}, noSource},
        {{"-i", "--version"}, noTarget},
    };
    for (const Case& c : cases) {
        const RunResult run = runConverterWith(c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments[0];
        EXPECT_EQ(run.output, c.output);
    }
}

TEST(DriverUsage, HelpNamesEveryOptionAndTheExitStatuses)
{
    const std::string usage = usageText();
    for (const char* option : {"-i FILE", "-o FILE", "-fLETTERS", "-t NAME", "-8", "-r", "-pgp32 FILE", "--help",
                               "--version", "Exit status", "Example: gp32conv"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    // The console may use any code page and be 80 columns wide: plain ASCII,
    // short lines.
    for (const char c : usage)
        EXPECT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << int(static_cast<unsigned char>(c));
    for (std::size_t start = 0, end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LT(end - start, 80u) << usage.substr(start, end - start);
}
