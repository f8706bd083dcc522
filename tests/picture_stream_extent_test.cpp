// A source that cannot seek is read only as far as its first bytes and its
// header say it is worth reading, yet gives exactly what the same bytes in a
// file give: the checks that count the file's bytes see the stream's.
#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <filesystem>
#include <string>
#include <vector>

#include "picture/StreamExtent.h"
#include "support/BitmapBuilder.h"
#include "support/FifoWriter.h"
#include "support/PngChunks.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes its vector by value, so the caller's bytes stay as they were. It serves both to add bytes
// after a picture and to fill a short start up to 64 bytes, as with 2 + 62 for "BM" and zeros.
Bytes plus(Bytes bytes, std::size_t count, std::uint8_t value)
{
    bytes.insert(bytes.end(), count, value);
    return bytes;
}

// Five pixels of 3 bytes make 15 per row, stored as 16. The 45 values run from 0 to 220 without
// wrapping, so no two pixel bytes are alike and a misplaced one shows.
BitmapBuilder picture24()
{
    BitmapBuilder bmp;
    bmp.size(5, 3, 24);
    for (int i = 0; i < 45; ++i)
        bmp.pixels.push_back(std::uint8_t(i * 5));
    return bmp;
}

// A bitmap whose depth is refused, with an information header of `size`
// bytes, in a file of `length` bytes.
Bytes refusedDepth(std::uint32_t size, std::size_t length)
{
    BitmapBuilder bmp;
    bmp.size(2, 2, 7);
    Bytes file = bmp.build();
    // Offset 14 holds the information header's size and offset 10 the start of the pixels. Both
    // must agree: a size of 5000 puts the pixels at 14 + 5000 = 5014.
    BitmapBuilder::put32(file, 14, size);
    BitmapBuilder::put32(file, 10, 14 + size);
    // Cuts or pads whatever was built, so the header can claim more bytes than the file has.
    file.resize(length, 0x33);
    return file;
}

Bytes headOf(const Bytes& file)
{
    // Needs at least 64 bytes in `file`; a shorter one would be read past its end.
    return Bytes(file.begin(), file.begin() + 64);
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a `to` that contains `from` is not replaced
    // again. `from` must not be empty, or the loop would never end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(StreamExtent, HowMuchOfAStreamIsReadFollowsItsHeader)
{
    const Bytes bitmap = picture24().build();  // 54 + 3 x 16 bytes
    struct Case {
        const char* what;
        Bytes head;
        std::uint64_t hold, count;
        bool inOrder;
    };
    BitmapBuilder palettized;
    palettized.size(2, 2, 8).withPixels({1, 2, 3, 4});
    // Eight bytes of value 7: two entries, far fewer than the 1024 bytes the plan must still ask
    // for.
    palettized.palette = Bytes(8, 7);
    BitmapBuilder runLength;
    runLength.size(2, 2, 8);
    runLength.compression = 1;
    runLength.data = {0, 1};
    const Case cases[] = {
        {"text", Bytes(64, 'x'), 64, 64, false},
        // Read as its decoder asks, each byte once: none held but the head.
        {"a PNG", plus(png::signature(), 56, 0), 64, 64, true},
        {"BM and zeros", plus({'B', 'M'}, 62, 0), 64, 64, false},
        {"24 bits: to the end of its last row", headOf(bitmap), 54 + 48, 54 + 48, false},
        // The palette is read whole, 1024 bytes, wherever the pixels are.
        {"8 bits: its palette", headOf(palettized.build()), 54 + 1024, 54 + 1024, false},
        {"run-length: all of it", headOf(plus(runLength.build(), 64, 0)), UINT64_MAX, UINT64_MAX, false},
        {"a refused depth: counted to its header's end", headOf(refusedDepth(5000, 64)), 64, 5014, false},
    };
    for (const Case& c : cases) {
        // The expected numbers presume a 64-byte head, so a miscounted case stops the test here.
        ASSERT_EQ(c.head.size(), 64u) << c.what;
        const StreamPlan plan = pictureStreamExtent(c.head.data(), c.head.size());
        EXPECT_EQ(plan.hold, c.hold) << c.what;
        EXPECT_EQ(plan.count, c.count) << c.what;
        EXPECT_EQ(plan.inOrder, c.inOrder) << c.what;
    }
}

TEST(StreamExtent, AStreamGivesWhatTheSameBytesInAFileGive)
{
    BitmapBuilder farPixels = picture24();
    farPixels.dataOffset = 3000;
    BitmapBuilder palettized;
    palettized.size(3, 2, 8).withPixels({1, 2, 3, 4, 5, 6});
    // Three entries only, so a palette read of 1024 bytes runs on into the pixels and what follows
    // them.
    palettized.palette = Bytes(12, 0x80);
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"24 bits, a megabyte after its pixels", plus(picture24().build(), 1 << 20, 0x5A)},
        {"24 bits, pixels far after the header", farPixels.build()},
        {"8 bits, bytes after the pixels that the palette takes", plus(palettized.build(), 200, 0x44)},
        {"a refused depth, its header within the file", refusedDepth(5000, 6000)},
        {"a refused depth, its header past the file's end", refusedDepth(5000, 3000)},
        {"a refused depth, its header just within the file", refusedDepth(5000, 5014)},
        {"a refused depth, its header one byte past", refusedDepth(5000, 5013)},
        {"60 bytes of BM", plus({'B', 'M'}, 58, 0)},
        {"40 bytes of BM", plus({'B', 'M'}, 38, 0)},
    };
    TempDir dir;
    for (const auto& c : cases) {
        writeBytes(dir.file("in.bmp"), c.file);
        // A leftover output would be mistaken for this run's. The second removal matters most:
        // without it, a pipe run that wrote nothing would match the file run's own output.
        std::filesystem::remove(dir.file("out"));
        RunResult fromFile = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out"), "-t", "p"});
        const Bytes fileOutput = readBytes(dir.file("out"));
        std::filesystem::remove(dir.file("out"));
        FifoWriter pipe(dir.file("pipe"), c.file);
        ASSERT_TRUE(pipe.made());
        RunResult fromPipe = runConverterWith({"-i", dir.file("pipe"), "-o", dir.file("out"), "-t", "p"});
        // Compared with the file run and not with 0, since refused pictures belong to the cases
        // too.
        EXPECT_EQ(fromPipe.status, fromFile.status) << c.what;
        // The two runs read from different paths, so each path is replaced by one word before the
        // messages are compared.
        EXPECT_EQ(replaced(fromPipe.output, dir.file("pipe"), "SOURCE"),
                  replaced(fromFile.output, dir.file("in.bmp"), "SOURCE"))
            << c.what;
        EXPECT_EQ(readBytes(dir.file("out")), fileOutput) << c.what;
    }
}

#endif
