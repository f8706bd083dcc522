// gp32view's run-length decoder: every packet, every fault where it starts,
// and a stream decoded before it is drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gp32view/BitmapWriter.h"
#include "gp32view/RunLengthDecoder.h"
#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"
#include "support/ViewerSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the run-length decoder in two steps: checkRunLength walks the packets and gives the
// decoded size or the first fault, then decodeRunLength fills a buffer of that size. Tables of
// small streams cover good packets and faults, and a last test sends a stream through the whole
// viewer into a bitmap.
Bytes decoded(const Bytes& packets)
{
    const RunLengthCheck check = checkRunLength(packets.data(), packets.size(), largestPixelDataBytes);
    EXPECT_EQ(check.problem, RunLengthCheck::Problem::none);
    // The decoder is given no output size, so the buffer must have the size that the check
    // reports.
    Bytes out(std::size_t(check.decodedSize));
    decodeRunLength(packets.data(), packets.size(), out.data());
    return out;
}

Bytes operator+(Bytes left, const Bytes& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

}  // namespace

TEST(Gp32ViewRunLength, PacketsDecodeToTheBytesTheyStandFor)
{
    Bytes literal127{0x7F};
    Bytes counting127;
    for (unsigned i = 1; i <= 127; ++i)
        counting127.push_back(std::uint8_t(i));
    struct Case {
        Bytes packets;
        Bytes bytes;
    };
    // A packet byte from 1 to 127 is followed by that many literal bytes. From 0x80 up, the next
    // byte is repeated, the packet byte less 124 times: 0x80 gives 4, 0xFF gives 131 and 0xC1
    // gives 69, so 131 + 69 makes the run of 200.
    const Case cases[] = {
        {{}, {}},
        {{0x01, 0x05}, {0x05}},
        {{0x03, 0x01, 0x02, 0x03}, {0x01, 0x02, 0x03}},
        {{0x04, 7, 7, 7, 7}, {7, 7, 7, 7}},
        {{0x80, 7}, Bytes(4, 7)},
        {{0x81, 7}, Bytes(5, 7)},
        {{0xFF, 7}, Bytes(131, 7)},
        {{0xFF, 7, 0x01, 7}, Bytes(132, 7)},
        {{0xFF, 7, 0xC1, 7}, Bytes(200, 7)},
        {{0x01, 0x01, 0x80, 7, 0x01, 0x02}, {1, 7, 7, 7, 7, 2}},
        // A run may cross the end of a row: rows are not seen here.
        {{0x02, 1, 2, 0x81, 7, 0x01, 3}, {1, 2, 7, 7, 7, 7, 7, 3}},
        {literal127 + counting127 + Bytes{0x01, 0x80}, counting127 + Bytes{0x80}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decoded(c.packets), c.bytes) << c.packets.size();
}

TEST(Gp32ViewRunLength, FaultsAreFoundWhereTheyStart)
{
    using Problem = RunLengthCheck::Problem;
    struct Case {
        Bytes packets;
        Problem problem;
        // Where the faulty packet begins, not where the data ran out.
        std::size_t offset;
    };
    const Case cases[] = {
        {{0x00}, Problem::zeroPacket, 0},
        {{0x01, 0x05, 0x00, 0x05}, Problem::zeroPacket, 2},
        {{0x81}, Problem::truncatedPacket, 0},
        {{0x03, 1, 2}, Problem::truncatedPacket, 0},
        {{0x81, 7, 0x7F}, Problem::truncatedPacket, 2},
        // Three runs of 131 pass a limit of 300 bytes at the third.
        {{0xFF, 7, 0xFF, 7, 0xFF, 7}, Problem::tooLong, 4},
    };
    for (const Case& c : cases) {
        // With a limit of 300, two runs make 262 and pass; the third would make 393.
        const RunLengthCheck check = checkRunLength(c.packets.data(), c.packets.size(), 300);
        EXPECT_EQ(check.problem, c.problem) << c.packets.size();
        EXPECT_EQ(check.offset, c.offset) << c.packets.size();
    }
}

TEST(Gp32ViewRunLength, EncodedStreamIsDecodedBeforeItIsDrawn)
{
    TempDir dir;
    writeBytes(dir.file("pal.gp32"), countingPalette());
    writeBytes(dir.file("in.rle"), {0x02, 1, 2, 0x81, 7, 0x01, 3});
    const ViewerRun run = runViewerWith(
        {"--width", "4", "--palette", dir.file("pal.gp32"), "--rle", dir.file("in.rle"), dir.file("out.bmp")});
    ASSERT_EQ(run.status, 0) << run.errors;
    const Bytes bmp = readBytes(dir.file("out.bmp"));
    EXPECT_EQ(field32(bmp, 22), 2u);
    // The stream decodes to 1 2 7 7 7 7 7 3. At width 4 that is two rows, and the bottom one is
    // stored first.
    EXPECT_EQ(Bytes(bmp.begin() + 1078, bmp.end()), (Bytes{7, 7, 7, 3, 1, 2, 7, 7}));
}
