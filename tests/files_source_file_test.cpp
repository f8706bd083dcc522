// The source as the readers see it: a pipe gives exactly what the same bytes
// in a file give, a stream longer than its limit is refused with the size
// its header claims, and a read the system fails is an error that gives the
// system's reason, never a picture of zeroes.
#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "picture/Picture.h"
#include "picture/PictureLimits.h"
#include "picture/PictureLoader.h"
#include "files/SourceFile.h"
#include "support/BitmapBuilder.h"
#include "support/FifoWriter.h"
#include "support/TestSupport.h"

#ifndef TEST_FIXTURES_DIR
#error "TEST_FIXTURES_DIR names the folder of the fixture bitmaps"
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

// The generator is seeded with a fixed value, so the same count and seed give the same bytes on
// each run and a failure can be repeated. Only the low eight bits of each draw are kept.
Bytes noise(std::size_t count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (std::uint8_t& byte : bytes)
        byte = std::uint8_t(random());
    return bytes;
}

struct Loaded {
    bool failed;
    std::string output;
};

// Runs loadPicture on a source that is already open and keeps its result, where true means
// failure, with what it printed. The picture itself is dropped. Capturing must end before the next
// one starts, since gtest allows one capture of standard output at a time.
Loaded loadFrom(SourceFile& source, const std::string& path)
{
    Picture picture;
    ::testing::internal::CaptureStdout();
    const bool failed = loadPicture(source, path.c_str(), picture);
    return {failed, ::testing::internal::GetCapturedStdout()};
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that contains `from` is not
    // replaced again without end. `from` must not be empty: an empty string is found at every
    // position and the loop would not stop.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(SourceFile, PipeIsHeldWholeAndReadLikeTheFile)
{
    // 3 MiB + 5: the buffer grows past its first sizes on the way.
    TempDir dir;
    const Bytes bytes = noise((std::size_t{3} << 20) + 5, 7);
    // The writing end has to be on its way before the source is opened, because a blocking open of
    // a FIFO for reading waits for a writer.
    FifoWriter pipe(dir.file("pipe"), bytes);
    ASSERT_TRUE(pipe.made());
    SourceFile source;
    ASSERT_EQ(source.open(dir.file("pipe").c_str(), largestHeldSource), SourceFile::OpenResult::opened);
    ASSERT_EQ(source.size(), bytes.size());
    EXPECT_NE(source.memory(), nullptr);
    // The last offset leaves only three bytes, so 16 are asked for and a count of 3 is expected.
    // Such a short read at the end is a success: readAt returns true only for a failure.
    for (std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{1} << 20, std::uint64_t(bytes.size() - 3)}) {
        std::uint8_t got[16] = {};
        std::size_t count = 0;
        ASSERT_FALSE(source.readAt(offset, got, sizeof got, count));
        EXPECT_EQ(count, std::min<std::size_t>(16, bytes.size() - offset));
        EXPECT_EQ(0, std::memcmp(got, bytes.data() + offset, count)) << offset;
    }
    std::uint8_t past[4];
    // Starts at 1 so that the 0 expected below must have been stored by readAt. Reading exactly at
    // the end is no error, just no bytes.
    std::size_t count = 1;
    EXPECT_FALSE(source.readAt(bytes.size(), past, sizeof past, count));
    EXPECT_EQ(count, 0u);
}

TEST(SourceFile, StreamLongerThanItsLimitIsRefusedWithTheSizeItsHeaderClaims)
{
    TempDir dir;
    BitmapBuilder bmp;
    // Rows of 40 bytes are already a multiple of four and need no padding, so the pixels take 40 *
    // 30 = 1200 bytes and the limits below can be set to the exact byte: 1253 is refused, 1254 is
    // accepted.
    bmp.size(40, 30, 8).withPixels(Bytes(1200, 3));
    const Bytes bitmap = bmp.build();  // 54 + 1200 bytes, no palette
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                 0, 0, 0x01, 0x40, 0, 0, 0, 0xF0, 8, 2, 0, 0, 0};
    // The 29 bytes above would fit within the limit of 4096 used for this case; the zeroes make
    // the stream longer than that.
    png.resize(5000, 0);
    struct Case {
        const char* what;
        Bytes bytes;
        std::uint64_t limit;
        std::string output;  // after "ERREUR : 'path' ", or the loading line
    };
    // An empty output marks the case that must load; the checks in the loop derive every other
    // expectation from it.
    const Case cases[] = {
        {"a bitmap one byte too long", bitmap, bitmap.size() - 1, ": image trop grande (40x30).\n"},
        {"a bitmap exactly as long as the limit", bitmap, bitmap.size(), ""},
        {"a PNG stream", png, 4096, ": image trop grande (320x240).\n"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("pipe");
        FifoWriter pipe(path, c.bytes);
        ASSERT_TRUE(pipe.made());
        SourceFile source;
        const SourceFile::OpenResult opened = source.open(path.c_str(), c.limit);
        EXPECT_EQ(opened == SourceFile::OpenResult::streamTooLong, !c.output.empty()) << c.what;
        EXPECT_EQ(source.tooLong(), !c.output.empty()) << c.what;
        // A refused source is still handed to the loader, because the message with the claimed
        // size is expected from there and not from open.
        const Loaded loaded = loadFrom(source, path);
        EXPECT_EQ(loaded.failed, !c.output.empty()) << c.what;
        EXPECT_EQ(loaded.output, c.output.empty() ? "Loading a 40x30 8bits (256 colors) picture...\nReading palette...\n"
                                                  : "ERREUR : '" + path + "' " + c.output)
            << c.what;
    }
}

TEST(SourceFile, FailedReadsGiveTheSystemsReason)
{
    TempDir dir;
    BitmapBuilder bmp;
    bmp.size(2, 2, 24).withPixels(Bytes(12, 9));
    writeBytes(dir.file("in.bmp"), bmp.build());

    // A regular file whose reads fail: open for writing only.
    SourceFile writeOnly;
    // Append mode keeps the 70 bytes of the file, where "wb" would cut it to nothing and the size
    // checked next would be 0.
    ASSERT_EQ(writeOnly.adopt(std::fopen(dir.file("in.bmp").c_str(), "ab"), largestHeldSource), SourceFile::OpenResult::opened);
    // A row of two 24-bit pixels is 6 bytes, padded to 8. The size is known although no byte can
    // be read.
    EXPECT_EQ(writeOnly.size(), 54u + 2 * 8);
    std::uint8_t byte = 0;
    std::size_t got = 0;
    EXPECT_TRUE(writeOnly.readAt(0, &byte, 1, got));
    // POSIX gives EBADF for a read on a descriptor that is not open for reading.
    EXPECT_EQ(writeOnly.lastError(), EBADF);
    const Loaded loaded = loadFrom(writeOnly, dir.file("in.bmp"));
    EXPECT_TRUE(loaded.failed);
    EXPECT_EQ(loaded.output, "ERREUR : '" + dir.file("in.bmp") + "' ne peut pas \xEAtre lu (" + std::strerror(EBADF) + ").\n");

    // A folder opens, but cannot be read (the stream path).
    SourceFile folder;
    ASSERT_EQ(folder.open(dir.file("").c_str(), largestHeldSource), SourceFile::OpenResult::cannotRead);
    EXPECT_EQ(folder.lastError(), EISDIR);
    std::filesystem::create_directory(dir.file("folder.bmp"));
    // The same failure through the whole converter: the reason must reach its output, and no
    // target may be made.
    const RunResult run = runConverterWith({"-i", dir.file("folder.bmp"), "-o", dir.file("out")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "ERREUR : '" + dir.file("folder.bmp") + "' ne peut pas \xEAtre lu (" + std::strerror(EISDIR) + ").\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out")));
}

TEST(SourceFile, FilesThatCallThemselvesEmptyAreReadAsStreams)
{
    // /proc files say they are empty and hold text all the same.
    if (!std::filesystem::exists("/proc/self/status"))
        GTEST_SKIP() << "no /proc";
    SourceFile status;
    ASSERT_EQ(status.open("/proc/self/status", largestHeldSource), SourceFile::OpenResult::opened);
    // The size must come from the bytes actually read, as the file system reports 0.
    EXPECT_GT(status.size(), 0u);
    const Loaded loaded = loadFrom(status, "/proc/self/status");
    EXPECT_EQ(loaded.output, "ERREUR : '/proc/self/status' n'est pas un bitmap.\n");
}

TEST(SourceFile, PipeSourceGivesTheOutputsOfTheFile)
{
    // Real files of every layout, each through every output, once from the
    // file and once from a pipe of its bytes; and refusals alike.
    const char* const names[] = {"p16-im-rle8.bmp", "p16-rle4.bmp", "p16-ff-565.bmp", "p16-topdown-24.bmp",
                                 "p16-im-32.bmp",   "p2-im-1bit.bmp", "p16-pil-8bit.bmp"};
    std::vector<std::pair<std::string, Bytes>> sources;
    for (const char* name : names)
        sources.push_back({name, readBytes(std::string(TEST_FIXTURES_DIR) + "/" + name)});
    // A copy, taken while the last entry is still the last fixture; the entries added below would
    // change what back() gives.
    Bytes cut = sources.back().second;
    cut.resize(cut.size() - 20);
    sources.push_back({"cut", cut});
    Bytes cutStream = sources.front().second;
    cutStream.resize(cutStream.size() - 3);
    sources.push_back({"cut run-length stream", cutStream});
    sources.push_back({"not a bitmap", Bytes(100, 'x')});
    const std::vector<std::vector<std::string>> outputs = {
        {}, {"-t", "picture"}, {"-8", "-r", "-pgp32", "@"}, {"-fLX"}};

    TempDir dir;
    const std::string pipePath = dir.file("source.pipe");
    for (const auto& [name, bytes] : sources) {
        writeBytes(dir.file("in.bmp"), bytes);
        for (const std::vector<std::string>& options : outputs) {
            auto run = [&](const std::string& source, const std::string& out) {
                std::vector<std::string> arguments{"-i", source, "-o", dir.file(out)};
                // "@" stands for a palette file named after this run's own output, so the two runs
                // do not write to the same one.
                for (const std::string& option : options)
                    arguments.push_back(option == "@" ? dir.file(out + ".pal") : option);
                RunResult result = runConverterWith(arguments);
                // The paths differ between the two runs, so they are replaced by fixed words
                // before the messages are compared. A palette path begins with the output path and
                // becomes "OUT.pal".
                result.output = replaced(replaced(result.output, dir.file(out), "OUT"), source, "SOURCE");
                return result;
            };
            // Outputs of the previous options would otherwise pass for those of this round.
            // Removing a file that does not exist is no error.
            for (const char* out : {"from-file", "from-file.pal", "from-pipe", "from-pipe.pal"})
                std::filesystem::remove(dir.file(out));
            const RunResult fromFile = run(dir.file("in.bmp"), "from-file");
            // Made anew for each set of options, since bytes read from a pipe are gone.
            FifoWriter pipe(pipePath, bytes);
            ASSERT_TRUE(pipe.made());
            const RunResult fromPipe = run(pipePath, "from-pipe");
            const std::string what = name + (options.empty() ? "" : " " + options[0]);
            EXPECT_EQ(fromPipe.status, fromFile.status) << what;
            EXPECT_EQ(fromPipe.output, fromFile.output) << what;
            for (const char* suffix : {"", ".pal"}) {
                const std::string fileOut = dir.file(std::string("from-file") + suffix);
                const std::string pipeOut = dir.file(std::string("from-pipe") + suffix);
                // A file missing on both sides counts as equal, as with the palette when no option
                // asks for one; a file on one side only ends the test before it is read.
                ASSERT_EQ(std::filesystem::exists(pipeOut), std::filesystem::exists(fileOut)) << what << suffix;
                if (std::filesystem::exists(fileOut)) {
                    EXPECT_EQ(readBytes(pipeOut), readBytes(fileOut)) << what << suffix;
                }
            }
        }
    }
}

#endif
