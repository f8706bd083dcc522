// Both programs in a folder that ignores letter case: two names that differ
// only in case are one file there, so an output named so is refused as the
// source or the other output, before anything is written; where the file
// system says nothing beforehand, the last check before the rename refuses
// it. Runs in a folder of a file system mounted for the test (see
// CaseFoldingMount.h), compared before and after each case.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/BitmapBuilder.h"
#include "support/CaseFoldingMount.h"
#include "support/ChildRun.h"
#include "support/FolderSnapshot.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string smallLoading = "Loading a 2x2 8bits (256 colors) picture...\nReading palette...\n";
const std::string palettized = "Already palettized. Skip PALETTIZATION sequence!\n";

std::string same(const std::string& output, const std::string& other)
{
    return "ERREUR : '" + output + "' et '" + other + "' sont le m\xEAme fichier.\n";
}

std::string viewerSame(const std::string& output, const std::string& input)
{
    return "gp32view: '" + output + "' and '" + input + "' are the same file; the bitmap must go to another one\n";
}

struct FoldingCase {
    const char* what;
    Program program;
    std::vector<std::string> arguments;
    int status;
    std::string output;  // standard output and standard error
    std::set<std::string> changed;
};

void makeFiles(const std::string& folder)
{
    BitmapBuilder bmp;
    bmp.size(2, 2, 8);
    bmp.pixels = {1, 2, 3, 4};
    writeBytes(folder + "SRC.BMP", bmp.build());
    writeBytes(folder + "IN.RAW", Bytes(8, 0xFF));
    std::filesystem::create_directory(folder + "e");
}

}  // namespace

TEST(CaseFoldingFolders, NamesThatDifferOnlyInCaseAreOneFile)
{
    TempDir dir;
    const CaseFoldingMount mount(dir.file(""));
    if (mount.kind() == CaseFoldingMount::Kind::none)
        GTEST_SKIP() << "no folder that ignores letter case could be had: " << mount.reason();
    const Program C = Program::converter;
    const Program V = Program::viewer;
    // Outputs in a folder with no entry yet: a file system that says nothing
    // of its folding leaves it to the last check, once the first output is
    // in place; the kernel's own folding is known from the start.
    const bool said = mount.kind() == CaseFoldingMount::Kind::ext4Casefold;
    const FoldingCase lastCheck =
        said ? FoldingCase{"two outputs in an empty folder", C, {"-i", "@SRC.BMP", "-o", "@e/OUT.IDX", "-8", "-pgp32", "@e/out.idx"},
                           1, same("@e/out.idx", "@e/OUT.IDX"), {}}
             : FoldingCase{"two outputs in an empty folder", C, {"-i", "@SRC.BMP", "-o", "@e/OUT.IDX", "-8", "-pgp32", "@e/out.idx"},
                           1, smallLoading + palettized + "Saving GP32 palette file '@e/out.idx'...\n" +
                                  same("@e/out.idx", "@e/OUT.IDX"),
                           {"e/OUT.IDX"}};
    const FoldingCase cases[] = {
        {"the target is the source", C, {"-i", "@SRC.BMP", "-o", "@src.bmp"}, 1, same("@src.bmp", "@SRC.BMP"), {}},
        {"the C source is the source", C, {"-i", "@SRC.BMP", "-o", "@Src.Bmp", "-t", "pic"}, 1,
         same("@Src.Bmp", "@SRC.BMP"), {}},
        {"the palette is the source", C, {"-i", "@SRC.BMP", "-o", "@x.idx", "-8", "-pgp32", "@src.bmp"}, 1,
         same("@src.bmp", "@SRC.BMP"), {}},
        {"the palette is the target", C, {"-i", "@SRC.BMP", "-o", "@OUT.IDX", "-8", "-pgp32", "@out.idx"}, 1,
         same("@out.idx", "@OUT.IDX"), {}},
        lastCheck,
        {"other names are other files", C, {"-i", "@SRC.BMP", "-o", "@out.idx", "-8", "-pgp32", "@out.pal"}, 0,
         smallLoading + palettized + "Saving GP32 palette file '@out.pal'...\n", {"out.idx", "out.pal"}},
        {"the bitmap is the viewer's input", V, {"--width", "2", "@IN.RAW", "@in.raw"}, 1,
         viewerSame("@in.raw", "@IN.RAW"), {}},
    };
    int number = 0;
    for (const FoldingCase& c : cases) {
        const std::string folder = mount.folder() + "case" + std::to_string(++number) + "/";
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        makeFiles(folder);
        ChildRun run;
        run.program = c.program;
        for (const std::string& argument : c.arguments)
            run.arguments.push_back(withFolder(argument, folder));
        const FolderSnapshot before = snapshotOf(folder);
        const ChildOutcome outcome = runInChild(run);
        EXPECT_EQ(outcome.status, c.status) << c.what;
        EXPECT_EQ(outcome.output + outcome.errors, withFolder(c.output, folder)) << c.what;
        expectOnlyChanged(before, snapshotOf(folder), c.changed, c.what);
    }
}
