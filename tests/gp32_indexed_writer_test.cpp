// The index stream: the run-length encoder in memory, and the -8 branch
// through the whole program.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "gp32/IndexedWriter.h"
#include "gp32/RunLengthEncoder.h"
#include "picture/Picture.h"
#include "picture/PictureView.h"
#include "support/BitmapBuilder.h"
#include "support/MemoryPicture.h"
#include "support/ReferenceRunLength.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Collects the encoder's packets in memory, and notices when the encoder
// keeps more bytes than it was given room for.
class ByteSink {
public:
    std::uint8_t* room(std::size_t bytes)
    {
        bytes_.resize(used_ + bytes);
        granted_ = bytes;
        return bytes_.data() + used_;
    }
    void commit(std::size_t bytes)
    {
        EXPECT_LE(bytes, granted_) << "wrote past the room it was given";
        used_ += bytes;
        granted_ = 0;
    }
    Bytes take()
    {
        bytes_.resize(used_);
        return bytes_;
    }

private:
    Bytes bytes_;
    std::size_t used_ = 0;
    std::size_t granted_ = 0;
};

bool savedIndexed(const Picture& picture, const char* path, bool runLength)
{
    PictureView view(picture);
    return saveIndexed(path, runLength, view);
}

Bytes encoded(const Bytes& data)
{
    ByteSink sink;
    {
        runlength::StreamEncoder<ByteSink> encoder(sink);
        encoder.add(data.data(), data.size());
        encoder.finish();
    }
    return sink.take();
}

Bytes repeat(std::uint8_t value, std::size_t count) { return Bytes(count, value); }

Bytes counting(std::size_t count)
{
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = std::uint8_t(i + 1);
    return bytes;
}

Bytes operator+(Bytes left, const Bytes& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

struct EncoderCase {
    const char* what;
    Bytes input;
    Bytes output;
};

// Expands a stream, refusing anything the encoder must never write: a packet
// byte 0, a packet cut short by the end of the stream.
::testing::AssertionResult decode(const Bytes& stream, Bytes& out)
{
    out.clear();
    for (std::size_t at = 0; at < stream.size();) {
        const std::uint8_t head = stream[at++];
        if (head == 0)
            return ::testing::AssertionFailure() << "packet byte 0 at " << at - 1;
        if (head >= 0x80) {
            if (at >= stream.size())
                return ::testing::AssertionFailure() << "run without its byte at " << at - 1;
            out.insert(out.end(), std::size_t(head - 0x80 + 4), stream[at++]);
        } else {
            if (stream.size() - at < head)
                return ::testing::AssertionFailure() << "literal cut short at " << at - 1;
            out.insert(out.end(), stream.begin() + std::ptrdiff_t(at), stream.begin() + std::ptrdiff_t(at + head));
            at += head;
        }
    }
    return ::testing::AssertionSuccess();
}

// Runs of every length from 1 to 300 with short noise between them, so that
// runs begin at every offset within a machine word.
Bytes randomStream(std::uint32_t seed)
{
    std::mt19937 random(seed);
    const std::size_t size = random() % 4000;
    Bytes bytes;
    while (bytes.size() < size) {
        const unsigned kind = random() % 4;
        const std::uint8_t value = std::uint8_t(random() % 4);  // few values: neighbours often match
        const std::size_t length = kind == 0 ? 1 + random() % 300 : kind == 1 ? 3 + random() % 3 : 1;
        bytes.insert(bytes.end(), length, value);
    }
    bytes.resize(size);
    return bytes;
}

}  // namespace

TEST(RunLengthEncoder, PacketsForKnownInputs)
{
    const EncoderCase cases[] = {
        {"nothing", {}, {}},
        {"a single byte", {0x05}, {0x01, 0x05}},
        {"three literals", {0x01, 0x02, 0x03}, {0x03, 0x01, 0x02, 0x03}},
        {"four equal bytes alone stay literal", repeat(7, 4), {0x04, 7, 7, 7, 7}},
        {"five equal bytes", repeat(7, 5), {0x81, 7}},
        {"four equal at the end stay literal", Bytes{1} + repeat(7, 4), {0x05, 1, 7, 7, 7, 7}},
        {"four equal then one more", repeat(7, 4) + Bytes{1}, {0x80, 7, 0x01, 1}},
        {"run between literals", Bytes{1} + repeat(7, 4) + Bytes{2}, {0x01, 1, 0x80, 7, 0x01, 2}},
        {"run then two literals", Bytes{3, 3, 3, 3, 1, 2}, {0x80, 3, 0x02, 1, 2}},
        {"131 equal bytes", repeat(7, 131), {0xFF, 7}},
        {"132 equal bytes", repeat(7, 132), {0xFF, 7, 0x01, 7}},
        {"135 equal bytes", repeat(7, 135), {0xFF, 7, 0x04, 7, 7, 7, 7}},
        {"136 equal bytes", repeat(7, 136), {0xFF, 7, 0x81, 7}},
        {"200 equal bytes", repeat(7, 200), {0xFF, 7, 0xC1, 7}},
        {"127 distinct bytes", counting(127), Bytes{0x7F} + counting(127)},
        {"128 distinct bytes", counting(128), Bytes{0x7F} + counting(127) + Bytes{0x01, 128}},
        // Two rows 01 02 07 07 and 07 07 07 03: the run crosses the row end.
        {"run across a row end", {1, 2, 7, 7, /**/ 7, 7, 7, 3}, {0x02, 1, 2, 0x81, 7, 0x01, 3}},
        {"literals counted from the first after a run", repeat(9, 5) + counting(130),
         Bytes{0x81, 9, 0x7F} + counting(127) + Bytes{0x03, 128, 129, 130}},
        {"a run cuts a literal packet short", counting(10) + repeat(0, 6), Bytes{0x0A} + counting(10) + Bytes{0x82, 0}},
        {"three equal bytes are no run", Bytes{4, 4, 4, 5, 5, 5, 6}, {0x07, 4, 4, 4, 5, 5, 5, 6}},
    };
    for (const EncoderCase& c : cases)
        EXPECT_EQ(encoded(c.input), c.output) << c.what;
}

TEST(RunLengthEncoder, RandomStreamsDecodeBackAndMatchTheByteByByteRule)
{
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        const Bytes input = randomStream(seed);
        const Bytes stream = encoded(input);
        Bytes decoded;
        ASSERT_TRUE(decode(stream, decoded)) << "seed " << seed;
        ASSERT_EQ(decoded, input) << "seed " << seed;
        ASSERT_EQ(stream, encodeRunLengthByteByByte(input)) << "seed " << seed;
    }
}

TEST(RunLengthEncoder, NoiseCostsOneByteInEvery127)
{
    // The leading run shifts the full literal packets off any round boundary,
    // so that one of them meets the end of the encoder's room.
    std::mt19937 random(7);
    Bytes input(127 * 1000);
    for (std::uint8_t& byte : input)
        byte = std::uint8_t(random());
    input = repeat(input[0], 5) + input;
    const Bytes stream = encoded(input);
    EXPECT_EQ(stream, encodeRunLengthByteByByte(input));
    EXPECT_LE(stream.size(), input.size() + 1001);
}

namespace {

const std::string loading8 = "Reading palette...\nAlready palettized. Skip PALETTIZATION sequence!\n";

}  // namespace

TEST(IndexedWriter, EncodesStraightIntoTheOutputBufferAcrossFlushes)
{
    // About 1.5 MiB of encoded bytes, several times the output buffer.
    TempDir dir;
    std::mt19937 random(11);
    Bytes indices;
    while (indices.size() < 1500 * 1000) {
        const std::size_t length = random() % 2 ? 1 + random() % 200 : 1;
        indices.insert(indices.end(), length, std::uint8_t(random()));
    }
    const std::int32_t width = 1000, height = std::int32_t(indices.size() / 1000);
    indices.resize(std::size_t(width) * std::size_t(height));
    const Picture picture = pictureInMemory(width, height, 8, indices);

    EXPECT_FALSE(savedIndexed(picture, dir.file("rle.idx").c_str(), true));
    EXPECT_EQ(readBytes(dir.file("rle.idx")), encodeRunLengthByteByByte(indices));
    EXPECT_FALSE(savedIndexed(picture, dir.file("plain.idx").c_str(), false));
    EXPECT_EQ(readBytes(dir.file("plain.idx")), indices);
}

TEST(IndexedWriter, EmptyPicturesGiveEmptyFilesInBothModes)
{
    TempDir dir;
    for (const auto& [width, height] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
        BitmapBuilder bmp;
        bmp.size(width, height, 8);
        writeBytes(dir.file("in.bmp"), bmp.build());
        for (bool runLength : {false, true}) {
            const std::string what = std::to_string(width) + "x" + std::to_string(height) + (runLength ? " -r" : "");
            std::filesystem::remove(dir.file("out.idx"));
            std::vector<std::string> arguments{"-i", dir.file("in.bmp"), "-o", dir.file("out.idx"), "-8"};
            if (runLength)
                arguments.push_back("-r");
            EXPECT_EQ(runConverterWith(arguments).status, 0) << what;
            ASSERT_TRUE(std::filesystem::exists(dir.file("out.idx"))) << what;
            EXPECT_EQ(std::filesystem::file_size(dir.file("out.idx")), 0u) << what;
        }
    }
}

TEST(IndexedWriter, WholeProgramRunCrossesTheRowEnd)
{
    // Stored bottom row first; -f keeps that order in the stream.
    TempDir dir;
    BitmapBuilder bmp;
    bmp.size(4, 2, 8).withPixels({1, 2, 7, 7, /**/ 7, 7, 7, 3});
    writeBytes(dir.file("in.bmp"), bmp.build());
    const RunResult run = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out.idx"), "-8", "-r", "-f"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "Loading a 4x2 8bits (256 colors) picture...\n" + loading8);
    EXPECT_EQ(readBytes(dir.file("out.idx")), (Bytes{0x02, 1, 2, 0x81, 7, 0x01, 3}));
}

TEST(IndexedWriter, PlainStreamIsTheBufferOneBytePerPixelWhateverTheDepth)
{
    // Rows of 3 pixels are stored with fill bytes, which must not appear;
    // packed rows come out one index byte per pixel.
    TempDir dir;
    const std::pair<std::uint16_t, Bytes> cases[] = {
        {8, {9, 8, 7, /**/ 6, 5, 4}}, {4, {9, 15, 7, /**/ 0, 5, 4}}, {2, {3, 2, 1, /**/ 0, 1, 2}}, {1, {1, 0, 1, /**/ 1, 0, 0}}};
    for (const auto& [depth, indices] : cases) {
        BitmapBuilder bmp;
        bmp.size(3, 2, depth).withIndices(indices);
        writeBytes(dir.file("in.bmp"), bmp.build());
        const RunResult run = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out.idx"), "-8", "-f"});
        EXPECT_EQ(run.status, 0) << depth;
        EXPECT_EQ(readBytes(dir.file("out.idx")), indices) << depth;
    }
}

TEST(IndexedWriter, IndexedModeWinsOverCSource)
{
    TempDir dir;
    BitmapBuilder bmp;
    bmp.size(2, 1, 8).withPixels({4, 5});
    writeBytes(dir.file("in.bmp"), bmp.build());
    const RunResult run = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out.idx"), "-t", "name", "-8"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readBytes(dir.file("out.idx")), (Bytes{4, 5}));
}

namespace {

struct BranchCase {
    std::uint16_t depth;
    bool paletteFile;
    const char* notes;  // after the loading announcement
    Bytes indices;
};

}  // namespace

TEST(IndexedWriter, BranchMessagesAndStatusForEachKindOfSource)
{
    // Two rows, so that the output shows which row comes first. The pixel
    // bytes count from 1: at 24 bits the first two pixels are both black to
    // the GP32, at 32 bits every alpha byte is below 128.
    const BranchCase cases[] = {
        {8, false, "Reading palette...\nAlready palettized. Skip PALETTIZATION sequence!\n", {1, 2, 3, 4}},
        {8, true, "Reading palette...\nAlready palettized. Skip PALETTIZATION sequence!\nSaving GP32 palette file '@'...\n",
         {1, 2, 3, 4}},
        {4, false, "Reading palette...\nAlready palettized. Skip PALETTIZATION sequence!\n", {1, 2, 3, 4}},
        {4, true, "Reading palette...\nAlready palettized. Skip PALETTIZATION sequence!\nSaving GP32 palette file '@'...\n",
         {1, 2, 3, 4}},
        {24, false, "Palettized: 3 colors.\n", {0, 0, 1, 2}},
        {24, true, "Palettized: 3 colors.\nSaving GP32 palette file '@'...\n", {0, 0, 1, 2}},
        {32, false, "Palettized: 1 colors.\n", {0, 0, 0, 0}},
        {32, true, "Palettized: 1 colors.\nSaving GP32 palette file '@'...\n", {0, 0, 0, 0}},
    };
    for (const BranchCase& c : cases) {
        TempDir dir;
        const std::string palette = dir.file("out.pal");
        const std::size_t bytesPerPixel = (c.depth + 7u) / 8u;
        BitmapBuilder bmp;
        bmp.size(2, 2, c.depth);
        if (c.depth <= 8) {
            bmp.withIndices({1, 2, 3, 4});
        } else {
            for (std::size_t i = 0; i < 4 * bytesPerPixel; ++i)
                bmp.pixels.push_back(std::uint8_t(i + 1));
        }
        writeBytes(dir.file("in.bmp"), bmp.build());
        std::vector<std::string> arguments{"-i", dir.file("in.bmp"), "-o", dir.file("out.idx"), "-8", "-f"};
        if (c.paletteFile)
            arguments.insert(arguments.end(), {"-pgp32", palette});
        const RunResult run = runConverterWith(arguments);

        std::string notes = c.notes;
        if (const std::size_t at = notes.find('@'); at != std::string::npos)
            notes.replace(at, 1, palette);
        const std::string colors = c.depth <= 8 ? std::to_string(1 << c.depth) : "0";
        const std::string what = std::to_string(c.depth) + (c.paletteFile ? " bits with palette" : " bits");
        EXPECT_EQ(run.output, "Loading a 2x2 " + std::to_string(c.depth) + "bits (" + colors + " colors) picture...\n" + notes)
            << what;
        EXPECT_EQ(run.status, 0) << what;
        EXPECT_EQ(readBytes(dir.file("out.idx")), c.indices) << what;
        EXPECT_EQ(std::filesystem::exists(palette), c.paletteFile) << what;
    }
}
