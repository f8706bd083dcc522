// Names compared as the folder that holds them compares them, on the test
// machine's own folders: a Windows folder ignores letter case and the
// trailing dots and spaces of a name, so two spellings of one name are one
// file there; a Linux folder that compares bytes keeps them two files, and
// both are written.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/FolderCase.h"
#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"

#ifdef _WIN32
namespace {

std::string same(const std::string& output, const std::string& other)
{
    return "ERREUR : '" + output + "' et '" + other + "' sont le m\xEAme fichier.\n";
}

}  // namespace
#endif

TEST(FolderCaseNames, MatchFoldedAsTheSystemComparesThem)
{
    EXPECT_TRUE(entriesMatchFolded("OUT.IDX", "out.idx"));
    EXPECT_TRUE(entriesMatchFolded("Title.Gp32", "tITLE.gP32"));
    EXPECT_FALSE(entriesMatchFolded("out.idx", "out.ids"));
    EXPECT_FALSE(entriesMatchFolded("out.idx", "out.idx2"));
#ifdef _WIN32
    EXPECT_TRUE(entriesMatchFolded("out.idx.", "OUT.IDX"));
    EXPECT_TRUE(entriesMatchFolded("out.idx . .", "out.idx"));
#else
    EXPECT_FALSE(entriesMatchFolded("out.idx.", "out.idx"));
#endif
}

TEST(FolderCaseNames, OfTheMachinesOwnFolders)
{
    TempDir dir;
    BitmapBuilder bmp;
    bmp.size(2, 2, 8);
    bmp.pixels = {1, 2, 3, 4};
    const std::string source = dir.file("a.bmp");
    writeBytes(source, bmp.build());
    const RunResult run = runConverterWith({"-i", source, "-o", dir.file("OUT.IDX"), "-8", "-pgp32", dir.file("out.idx.")});
    const RunResult again = runConverterWith({"-i", source, "-o", dir.file("A.BMP")});
#ifdef _WIN32
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, same(dir.file("out.idx."), dir.file("OUT.IDX")));
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.output, same(dir.file("A.BMP"), source));
    EXPECT_FALSE(std::filesystem::exists(dir.file("OUT.IDX")));
#else
    if (folderFoldsCase(dir.file(".").c_str()))
        GTEST_SKIP() << "the test folder ignores letter case";
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("out.idx.")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("OUT.IDX")));
    EXPECT_TRUE(readBytes(dir.file("a.bmp")) == bmp.build());
#endif
}
