// A quarter turn reads the source through a mapping of the whole file. A cut
// by another program that falls inside the last mapped page raises no fault:
// the bytes cut away read as zeros. The length is asked again after the rows
// are read, so that such a cut is reported, with no output, rather than
// written as a wrong picture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gp32/RawWriter.h"
#include "picture/Picture.h"
#include "picture/PictureView.h"
#include "picture/Transforms.h"
#include "support/BitmapBuilder.h"
#include "support/ChildRun.h"
#include "support/FolderSnapshot.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string cutShort(const std::string& path)
{
    return "ERREUR : '" + path + "' est tronqu\xE9 : les pixels s'arr\xEAtent avant la fin de l'image.\n";
}

Bytes noisyBitmap(std::int32_t width, std::int32_t height)
{
    BitmapBuilder bmp;
    bmp.size(width, height, 24);
    bmp.pixels.resize(std::size_t(width) * std::size_t(height) * 3);
    for (std::size_t i = 0; i < bmp.pixels.size(); ++i)
        bmp.pixels[i] = std::uint8_t(i * 131 + i / 4099);
    return bmp.build();
}

}  // namespace

TEST(TurnOfACutSource, ACutInsideTheLastPageIsReportedAndNothingIsWritten)
{
#if defined(__unix__) || defined(__APPLE__)
    // 1000 x 1000 at 24 bits, cut by 100 bytes once its rows are mapped:
    // the last page is still there, with zeros where the cut fell.
    TempDir dir;
    const std::string path = dir.file("in.bmp"), out = dir.file("out.gp32");
    writeBytes(path, noisyBitmap(1000, 1000));
    const std::uintmax_t size = std::filesystem::file_size(path);
    ASSERT_NE(size % std::uintmax_t(sysconf(_SC_PAGESIZE)), 0u);
    for (const char* letters : {"L", "R", "Ry"}) {
        SCOPED_TRACE(letters);
        writeBytes(path, noisyBitmap(1000, 1000));
        Picture picture;
        ::testing::internal::CaptureStdout();
        ASSERT_FALSE(picture.loadBitmap(path.c_str()));
        applyTransformList(picture, letters);
        ASSERT_FALSE(picture.holdAllRows());
        std::filesystem::resize_file(path, size - 100);
        PictureView view(picture);
        const bool failed = saveGp32(out.c_str(), view);
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(failed);
        EXPECT_EQ(output, "Loading a 1000x1000 24bits (0 colors) picture...\n" + cutShort(path));
        EXPECT_FALSE(std::filesystem::exists(out));
    }
#else
    GTEST_SKIP() << "a turn reads the rows in whole on this system: there is no mapping to cut short";
#endif
}

TEST(TurnOfACutSource, ACutByAnotherProgramWhileTheTurnIsWrittenIsNeverAWrongPicture)
{
    // The whole program, turning a 3000 x 2000 picture into C source, while
    // this process cuts 100 bytes off the source once the output has its
    // first bytes; again and again, as the moment of the cut varies. Each
    // run either reports the cut and writes nothing, or (the cut came after
    // the last row was read) writes the picture the whole file gives.
    TempDir dir;
    const std::string folder = dir.file("");
    const std::string source = folder + "in.bmp";
    const Bytes whole = noisyBitmap(3000, 2000);
    writeBytes(source, whole);
    const std::vector<std::string> arguments{"-i", source, "-o", folder + "out.c", "-fR", "-t", "pic"};
    ASSERT_EQ(runConverterWith(arguments).status, 0);
    const Bytes wanted = readBytes(folder + "out.c");
    std::filesystem::remove(folder + "out.c");
    writeBytes(folder + "out.c", {'o', 'l', 'd'});

    std::map<std::string, int> outcomes;
    for (int attempt = 0; attempt < 8; ++attempt) {
        writeBytes(source, whole);
        const FolderSnapshot before = snapshotOf(folder);
        ChildRun run;
        run.arguments = arguments;
        run.folder = folder;
        run.whileWriting = [&](pid_t) { std::filesystem::resize_file(source, whole.size() - 100); };
        const ChildOutcome outcome = runInChild(run);
        const std::string loading = "Loading a 3000x2000 24bits (0 colors) picture...\n";
        if (!outcome.reachedWriting || outcome.status == 0) {
            EXPECT_EQ(outcome.status, 0);
            EXPECT_EQ(outcome.output, loading);
            EXPECT_TRUE(readBytes(folder + "out.c") == wanted) << "a wrong picture was written";
            ++outcomes[outcome.reachedWriting ? "written whole before the cut" : "ended before the cut"];
            writeBytes(folder + "out.c", {'o', 'l', 'd'});
            continue;
        }
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.output, loading + cutShort(source));
        FolderSnapshot after = snapshotOf(folder);
        after["in.bmp"].bytes = before.at("in.bmp").bytes;  // the cut itself
        expectOnlyChanged(before, after, {}, "cut while the turn is written");
        ++outcomes["cut reported"];
    }
    for (const auto& [what, count] : outcomes)
        std::printf("%s: %d of 8\n", what.c_str(), count);
    EXPECT_GT(outcomes["cut reported"], 0) << "no run saw the cut: the test checked nothing";
}
