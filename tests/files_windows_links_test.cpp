// A symbolic link as a target on Windows, where replacing a link replaces
// the link itself: the output goes to the file the link leads to (made
// beside it and put in its place), and the link stays a link, as on Linux;
// a link to a file not made yet makes that file. Wine says it makes links
// but makes none: the test is skipped there, with the reason.
#include <gtest/gtest.h>

#if defined(_WIN32)

#include <filesystem>
#include <string>

#include "support/ProgramProcess.h"
#include "support/TestSupport.h"

#ifndef SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2
#endif

namespace {

namespace fs = std::filesystem;

bool isLink(const fs::path& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

TEST(WindowsLinks, ATargetThatIsALinkKeepsTheLink)
{
    TempDir dir;
    const fs::path folder = pathOf(dir.file("links"));
    fs::create_directories(folder / "real");
    const fs::path made = folder / "real" / "made.gp32";
    const fs::path link = folder / "link.gp32";
    const fs::path dangling = folder / "dangling.gp32";
    putBytes(made, "the old target");
    if (!CreateSymbolicLinkW(link.c_str(), L"real\\made.gp32", SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
        !CreateSymbolicLinkW(dangling.c_str(), L"real\\later.gp32", SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        GTEST_SKIP() << "no right to make symbolic links here (Windows asks for developer mode or an administrator)";
    if (!isLink(link))
        GTEST_SKIP() << "the system says it made a symbolic link but made none (wine does so)";

    const std::string source = TEST_SAMPLE_BITMAP;
    ASSERT_EQ(runConverterWith({"-i", source, "-o", (folder / "plain.gp32").string()}).status, 0);
    const std::string converted = bytesOf(folder / "plain.gp32");
    for (const fs::path& target : {link, dangling}) {
        const RunResult run = runConverterWith({"-i", source, "-o", target.string()});
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(isLink(target)) << target.string() << " was replaced by a file";
    }
    EXPECT_TRUE(bytesOf(made) == converted);
    EXPECT_TRUE(bytesOf(folder / "real" / "later.gp32") == converted);
    EXPECT_EQ(entryNames(folder / "real"), (std::vector<std::string>{"later.gp32", "made.gp32"}));
    EXPECT_EQ(entryNames(folder), (std::vector<std::string>{"dangling.gp32", "link.gp32", "plain.gp32", "real"}));
}

#else

TEST(WindowsLinks, ATargetThatIsALinkKeepsTheLink)
{
    GTEST_SKIP() << "Windows links; links on POSIX systems have their own tests";
}

#endif
