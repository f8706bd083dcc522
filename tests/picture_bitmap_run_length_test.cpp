// The bitmap run-length decoder on streams made by hand: every code, runs and
// literal runs cut at the row end, moves past it, early ends; then random
// streams against the plain reference, and the reader around the decoder.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "picture/BitmapRunLength.h"
#include "picture/Picture.h"
#include "support/MemoryByteStream.h"
#include "support/BitmapBuilder.h"
#include "support/ReferenceBitmapRunLength.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// What one run of the decoder gives: the picture's indices, one byte per pixel and without the
// guards, and how the stream ended.
struct Decoded {
    Bytes indices;
    RunLengthEnd end;
};

// Decodes into a buffer with a guard on each side, which must stay untouched.
Decoded decode(const Bytes& stream, RunLengthDepth depth, std::size_t width, std::size_t height)
{
    // For a 4 x 3 picture the buffer has 140 bytes: the picture lies at 64 to 75, with a guard of
    // 64 bytes on each side.
    constexpr std::size_t guard = 64;
    Bytes buffer(width * height + 2 * guard, 0xA5);
    // The picture part starts at zero, so pixels that a stream skips match the zeros in the tables
    // whether or not the decoder clears them. The guards keep 0xA5, so a stray zero written there
    // shows as well.
    std::fill(buffer.begin() + guard, buffer.end() - guard, 0);
    MemoryByteStream bytes(stream.data(), stream.size());
    const RunLengthEnd end = decodeBitmapRunLength(bytes, depth, width, height, buffer.data() + guard);
    // Both guards are checked inwards from the outer ends. At i = 63 the two bytes are the
    // picture's direct neighbours: 63 and 76 in the 140-byte buffer.
    for (std::size_t i = 0; i < guard; ++i) {
        EXPECT_EQ(buffer[i], 0xA5) << "written before the buffer";
        EXPECT_EQ(buffer[buffer.size() - 1 - i], 0xA5) << "written after the buffer";
    }
    return {Bytes(buffer.begin() + guard, buffer.end() - guard), end};
}

constexpr RunLengthEnd complete = RunLengthEnd::complete;
constexpr RunLengthEnd cutShort = RunLengthEnd::cutShort;

}  // namespace

TEST(BitmapRunLength, EveryCodeOnAPictureOfFourByThree)
{
    struct Case {
        const char* what;
        RunLengthDepth depth;
        // Pairs of a count and a value. A count of 0 is an escape: then 0 ends the row, 1 ends the
        // picture, 2 moves right and up by the next two bytes, and 3 or more starts a literal run
        // of that many pixels, padded to an even number of bytes.
        Bytes stream;
        Bytes indices;  // 4 x 3, bottom row first
        RunLengthEnd end;
    };
    const RunLengthDepth eight = RunLengthDepth::eightBits, four = RunLengthDepth::fourBits;
    // In "a move right and up", the 3 lands in column 0 and leaves the position at column 1; the
    // move by 2 and 1 goes to column 3 of the second row, so the 4 is index 7. A full last row is
    // not enough for a complete end: {0, 0, 0, 0, 4, 6} fills it but has neither a row end nor an
    // end of picture after it, so it counts as cut short.
    const Case cases[] = {
        {"runs and row ends", eight, {4, 7, 0, 0, 2, 1, 2, 2, 0, 0, 1, 9, 0, 1},
         {7, 7, 7, 7, /**/ 1, 1, 2, 2, /**/ 9, 0, 0, 0}, complete},
        {"a run cut at the row end", eight, {6, 5, 0, 0, 0, 1}, {5, 5, 5, 5, /**/ 0, 0, 0, 0, /**/ 0, 0, 0, 0}, complete},
        {"a run past the end drops the rest of the row", eight, {3, 5, 3, 6, 2, 8, 0, 0, 1, 1, 0, 1},
         {5, 5, 5, 6, /**/ 1, 0, 0, 0, /**/ 0, 0, 0, 0}, complete},
        {"4-bit runs take both nibbles in turn", four, {3, 0x12, 0, 0, 4, 0xAB, 0, 1},
         {1, 2, 1, 0, /**/ 0xA, 0xB, 0xA, 0xB, /**/ 0, 0, 0, 0}, complete},
        {"8-bit literal run of 3, padded", eight, {0, 3, 1, 2, 3, 0xEE, 1, 4, 0, 1},
         {1, 2, 3, 4, /**/ 0, 0, 0, 0, /**/ 0, 0, 0, 0}, complete},
        {"8-bit literal run of 4, not padded", eight, {0, 4, 1, 2, 3, 4, 0, 0, 1, 5, 0, 1},
         {1, 2, 3, 4, /**/ 5, 0, 0, 0, /**/ 0, 0, 0, 0}, complete},
        {"4-bit literal of 3 nibbles: 2 bytes, no pad", four, {0, 3, 0x12, 0x30, 1, 0x40, 0, 1},
         {1, 2, 3, 4, /**/ 0, 0, 0, 0, /**/ 0, 0, 0, 0}, complete},
        {"4-bit literal of 5 nibbles: 3 bytes and a pad", four, {0, 5, 0x12, 0x34, 0x50, 0xEE, 0, 1},
         {1, 2, 3, 4, /**/ 0, 0, 0, 0, /**/ 0, 0, 0, 0}, complete},
        {"a literal run cut at the row end", eight, {0, 6, 1, 2, 3, 4, 5, 6, 0, 0, 1, 7, 0, 1},
         {1, 2, 3, 4, /**/ 7, 0, 0, 0, /**/ 0, 0, 0, 0}, complete},
        {"a move right and up", eight, {1, 3, 0, 2, 2, 1, 1, 4, 0, 1},
         {3, 0, 0, 0, /**/ 0, 0, 0, 4, /**/ 0, 0, 0, 0}, complete},
        {"a move past the row end drops the row's rest", eight, {1, 3, 0, 2, 9, 1, 1, 4, 0, 0, 1, 5, 0, 1},
         {3, 0, 0, 0, /**/ 0, 0, 0, 0, /**/ 5, 0, 0, 0}, complete},
        {"a move up past the last row ends decoding", eight, {1, 3, 0, 2, 0, 9, 1, 4}, {3, 0, 0, 0, /**/ 0, 0, 0, 0, /**/ 0, 0, 0, 0}, complete},
        {"rows ended past the last row: complete", eight, {0, 0, 0, 0, 1, 6, 0, 0, 9, 9},
         {0, 0, 0, 0, /**/ 0, 0, 0, 0, /**/ 6, 0, 0, 0}, complete},
        {"end of picture right away", eight, {0, 1, 4, 4}, Bytes(12, 0), complete},
        {"no bytes at all", eight, {}, Bytes(12, 0), cutShort},
        {"one byte of a pair", eight, {2, 5, 3}, {5, 5, 0, 0, /**/ 0, 0, 0, 0, /**/ 0, 0, 0, 0}, cutShort},
        {"the last row not ended", eight, {0, 0, 0, 0, 4, 6}, {0, 0, 0, 0, /**/ 0, 0, 0, 0, /**/ 6, 6, 6, 6}, cutShort},
        {"a move without its rows", eight, {0, 2, 1}, Bytes(12, 0), cutShort},
        {"a literal run cut in its bytes", eight, {0, 4, 1, 2}, {1, 2, 0, 0, /**/ 0, 0, 0, 0, /**/ 0, 0, 0, 0}, cutShort},
        {"a literal run without its pad byte", eight, {0, 3, 1, 2, 3}, {1, 2, 3, 0, /**/ 0, 0, 0, 0, /**/ 0, 0, 0, 0}, cutShort},
    };
    for (const Case& c : cases) {
        const Decoded decoded = decode(c.stream, c.depth, 4, 3);
        EXPECT_EQ(decoded.indices, c.indices) << c.what;
        // Only cut short or not is compared; any other value of the end counts as complete.
        EXPECT_EQ(decoded.end == cutShort, c.end == cutShort) << c.what;
    }
}

// With no pixel to fill, even a stream of no bytes is complete, while the same stream is cut short
// for a 4 x 3 picture. The two guards touch here, so a pixel written by the run in the second
// stream would land in one of them.
TEST(BitmapRunLength, EmptyPicturesNeedNoStream)
{
    for (auto [width, height] : {std::pair<std::size_t, std::size_t>{0, 5}, {5, 0}, {0, 0}}) {
        EXPECT_EQ(decode({}, RunLengthDepth::eightBits, width, height).end, complete);
        EXPECT_EQ(decode({3, 3, 0, 2, 255, 255}, RunLengthDepth::fourBits, width, height).end, complete);
    }
}

TEST(BitmapRunLength, RandomStreamsDecodeAsThePlainReferenceDoes)
{
    // Short codes drawn with escapes often, so that every code and every cut
    // comes up; tiny pictures, so that runs and moves often leave them.
    std::mt19937 random(2024);
    // The generator's seed is fixed, so a round number in a failure names the same stream on the
    // next run, as long as the draws below keep their number and order.
    for (int round = 0; round < 20000; ++round) {
        // Widths of 0 to 8 and heights of 0 to 5, so empty pictures come up too.
        const std::size_t width = random() % 9, height = random() % 6;
        Bytes stream(random() % 40);
        // Each value from 0 to 3 comes up about once in 8 bytes (1/16 from each branch), and each
        // from 4 to 11 about once in 16.
        for (std::uint8_t& byte : stream)
            byte = std::uint8_t(random() % 4 == 0 ? random() % 4 : random() % 12);
        const bool fourBits = round % 2 == 1;
        const Decoded decoded =
            decode(stream, fourBits ? RunLengthDepth::fourBits : RunLengthDepth::eightBits, width, height);
        const ReferenceDecoding expected = decodeBitmapRunLengthPlainly(stream, fourBits, width, height);
        // Stops at the first round that differs, as later rounds would only bury it.
        ASSERT_EQ(decoded.indices, expected.indices) << "round " << round;
        ASSERT_EQ(decoded.end == cutShort, expected.cutShort) << "round " << round;
    }
}

TEST(BitmapRunLength, ReaderDecodesFromTheDataOffsetAndReadsThePaletteAfter)
{
    // 8 bits: 3 x 2; 4 bits: 5 x 1 with an odd literal run.
    struct Case {
        std::uint16_t depth;
        std::int32_t width, height;
        Bytes stream;
        Bytes indices;
        std::string loading;
    };
    // The first stream gives two 9s and a row end, then the literal 4, 5, 6 with a pad byte. In
    // the second, three nibbles take two bytes and need no pad, and the run of 2 with 0xF0 gives
    // 15, then 0.
    const Case cases[] = {
        {8, 3, 2, {2, 9, 0, 0, 0, 3, 4, 5, 6, 0, 0, 1}, {9, 9, 0, 4, 5, 6}, "Loading a 3x2 8bits (256 colors) picture...\n"},
        {4, 5, 1, {0, 3, 0x12, 0x30, 2, 0xF0, 0, 1}, {1, 2, 3, 15, 0}, "Loading a 5x1 4bits (16 colors) picture...\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        BitmapBuilder bmp;
        bmp.size(c.width, c.height, c.depth);
        bmp.compression = c.depth == 8 ? 1 : 2;
        // 64 bytes make 16 entries of four bytes, so entry 15 is the last to hold 0x42.
        bmp.palette.assign(64, 0x42);
        bmp.dataOffset = 200;  // a gap after the palette
        bmp.data = c.stream;
        writeBytes(dir.file("in.bmp"), bmp.build());
        Picture picture;
        ::testing::internal::CaptureStdout();
        // True means failure, so the pixels and palette are looked at only once this is known to
        // be false.
        const bool failed = picture.loadBitmap(dir.file("in.bmp").c_str());
        const std::string output = ::testing::internal::GetCapturedStdout();
        ASSERT_FALSE(failed) << output;
        EXPECT_EQ(output, c.loading + "Reading palette...\n");
        // The pixels are held as one index per byte at 4 bits too, in the file's order of rows,
        // bottom row first.
        EXPECT_EQ(Bytes(picture.pixels.data(), picture.pixels.data() + picture.pixels.size()), c.indices);
        EXPECT_EQ(picture.palette[15].blue, 0x42);
        EXPECT_EQ(picture.palette[16].blue, 0);  // the gap after the palette is zero
    }
}
