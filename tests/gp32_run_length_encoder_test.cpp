// The run-length encoder of the index stream: the packets of known inputs,
// random data against the byte-by-byte rule, and the data fed a piece at a
// time, as rows arrive, giving exactly the packets of the whole encoded at
// once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gp32/RunLengthEncoder.h"
#include "support/ReferenceRunLength.h"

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

// Runs, short runs of 3 to 5 (around the shortest packet) and noise, in
// stretches long enough to cross the encoder's window several times.
Bytes mixedStream(std::mt19937& random, std::size_t size)
{
    Bytes bytes;
    while (bytes.size() < size) {
        const unsigned kind = random() % 4;
        const std::uint8_t value = std::uint8_t(random() % 4);
        const std::size_t length = kind == 0 ? 1 + random() % 400 : kind == 1 ? 3 + random() % 3 : 1 + random() % 2;
        bytes.insert(bytes.end(), length, kind == 3 ? std::uint8_t(random()) : value);
    }
    bytes.resize(size);
    return bytes;
}

Bytes encodedInPieces(const Bytes& data, std::mt19937& random, std::size_t largestPiece)
{
    ByteSink sink;
    runlength::StreamEncoder<ByteSink> encoder(sink);
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t piece = std::min(data.size() - at, std::size_t(random() % largestPiece));
        encoder.add(data.data() + at, piece);
        at += piece;
    }
    encoder.finish();
    return sink.take();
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

TEST(RunLengthStream, PiecesOfAnySizeGiveThePacketsOfTheWhole)
{
    std::mt19937 random(5);
    const std::size_t sizes[] = {0, 1, 4, 5, 131, 132, 136, 65536 - 132, 65536, 65537, 300000};
    for (std::size_t size : sizes) {
        for (std::size_t largestPiece : {2, 7, 1000, 70000}) {
            SCOPED_TRACE(std::to_string(size) + " bytes, pieces under " + std::to_string(largestPiece));
            const Bytes data = mixedStream(random, size);
            ASSERT_EQ(encodedInPieces(data, random, largestPiece), encodeRunLengthByteByByte(data));
        }
    }
}

TEST(RunLengthStream, UniformDataAcrossTheWindowEdge)
{
    // All one byte: full runs of 131 back to back, with whatever is left at
    // the end as a shorter run or literals; and all distinct bytes: literal
    // packets of 127 across every window.
    std::mt19937 random(9);
    for (std::size_t size : {65536 - 1, 65536 + 3, 200003}) {
        Bytes same(size, 7), distinct(size);
        for (std::size_t i = 0; i < size; ++i)
            distinct[i] = std::uint8_t(i % 251);
        ASSERT_EQ(encodedInPieces(same, random, 5000), encodeRunLengthByteByByte(same)) << size;
        ASSERT_EQ(encodedInPieces(distinct, random, 5000), encodeRunLengthByteByByte(distinct)) << size;
    }
}
