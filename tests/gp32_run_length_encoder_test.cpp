// The run-length encoder fed a piece at a time, as rows arrive: the packets
// must be exactly those of the whole data encoded at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "gp32/RunLengthEncoder.h"
#include "support/ReferenceRunLength.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class GrowingSink {
public:
    std::uint8_t* room(std::size_t bytes)
    {
        bytes_.resize(used_ + bytes);
        return bytes_.data() + used_;
    }
    void commit(std::size_t bytes) { used_ += bytes; }
    Bytes take()
    {
        bytes_.resize(used_);
        return bytes_;
    }

private:
    Bytes bytes_;
    std::size_t used_ = 0;
};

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
    GrowingSink sink;
    runlength::StreamEncoder<GrowingSink> encoder(sink);
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t piece = std::min(data.size() - at, std::size_t(random() % largestPiece));
        encoder.add(data.data() + at, piece);
        at += piece;
    }
    encoder.finish();
    return sink.take();
}

}  // namespace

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
