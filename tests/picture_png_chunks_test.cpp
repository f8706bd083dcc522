// The PNG decoder is handed the file without the ancillary chunks the
// converter has no use for: they are passed over where they lie, so that no
// text or profile, however large it inflates, costs memory. What the decoder
// is to judge (the first chunk, chunk types that are not letters, lengths
// beyond the format's, a file cut anywhere) still reaches it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/SourceFile.h"
#include "picture/PictureLimits.h"
#include "picture/PngChunkStream.h"
#include "support/PngPictures.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct Handed {
    Bytes bytes;
    PngChunkStream::Result last;
};

// Everything the stream hands on, asked for `step` bytes at a time.
Handed handedOn(const TempDir& dir, const Bytes& file, std::size_t step)
{
    writeBytes(dir.file("in.png"), file);
    SourceFile source;
    EXPECT_EQ(source.open(dir.file("in.png").c_str(), largestHeldSource), SourceFile::OpenResult::opened);
    PngChunkStream stream(source);
    Handed handed{{}, PngChunkStream::Result::read};
    std::vector<std::uint8_t> piece(step);
    while (handed.last == PngChunkStream::Result::read && handed.bytes.size() < file.size() + step) {
        std::fill(piece.begin(), piece.end(), 0xEE);
        handed.last = stream.read(piece.data(), step);
        handed.bytes.insert(handed.bytes.end(), piece.begin(), piece.end());
    }
    return handed;
}

}  // namespace

TEST(PngChunks, UnusedAncillaryChunksArePassedOverAndTheRestHandedOnInOrder)
{
    const Bytes ihdr = png::header(2, 1, 8, 3);
    const Bytes plte = png::chunk("PLTE", {1, 2, 3, 4, 5, 6});
    const Bytes trns = png::chunk("tRNS", {0, 255});
    const Bytes idat = png::chunk("IDAT", png::storedZlib({0, 0, 1}));
    const Bytes iend = png::chunk("IEND", {});
    const Bytes text = png::chunk("tEXt", Bytes(100000, 'x'));  // longer than a block
    const Bytes gamma = png::chunk("gAMA", {0, 0, 0xB1, 0x8F});
    const Bytes profile = png::chunk("iCCP", {'p', 0, 0, 0x78, 0x9C, 1, 2, 3});
    const Bytes mine = png::chunk("prVt", {9, 9, 9});
    const Bytes unknownCritical = png::chunk("QUUX", {1});
    const Bytes notLetters = png::chunk("t#XT", {1});
    const Bytes expected = joined({png::signature(), ihdr, plte, trns, idat, iend});
    struct Case {
        const char* what;
        Bytes file;
        Bytes handed;
    };
    const Case cases[] = {
        {"nothing to pass over", expected, expected},
        {"text, gamma, a profile and a private chunk",
         joined({png::signature(), ihdr, text, gamma, profile, plte, mine, trns, idat, text, iend}), expected},
        {"two in a row at the end of the file", joined({png::signature(), ihdr, plte, trns, idat, iend, text, text}),
         expected},
        // What the decoder refuses reaches it.
        {"a text chunk first", joined({png::signature(), text, ihdr}), joined({png::signature(), text, ihdr})},
        {"an unknown critical chunk", joined({png::signature(), ihdr, unknownCritical, idat}),
         joined({png::signature(), ihdr, unknownCritical, idat})},
        {"a type that is not four letters", joined({png::signature(), ihdr, notLetters, idat}),
         joined({png::signature(), ihdr, notLetters, idat})},
    };
    TempDir dir;
    for (const Case& c : cases) {
        for (std::size_t step : {std::size_t{1}, std::size_t{5}, std::size_t{8192}, std::size_t{70000}}) {
            const Handed handed = handedOn(dir, c.file, step);
            EXPECT_EQ(handed.last, PngChunkStream::Result::ended) << c.what << ", step " << step;
            ASSERT_GE(handed.bytes.size(), c.handed.size()) << c.what << ", step " << step;
            EXPECT_EQ(Bytes(handed.bytes.begin(), handed.bytes.begin() + long(c.handed.size())), c.handed)
                << c.what << ", step " << step;
            // Past the end: nothing more but the filler of the last piece.
            EXPECT_LE(handed.bytes.size() - c.handed.size(), step) << c.what << ", step " << step;
        }
    }
}

TEST(PngChunks, AFileCutInsideAChunkPassedOverEndsThere)
{
    const Bytes start = joined({png::signature(), png::header(2, 1, 8, 2)});
    Bytes file = joined({start, png::chunk("zTXt", Bytes(5000, 1))});
    file.resize(file.size() - 100);
    TempDir dir;
    const Handed handed = handedOn(dir, file, 4096);
    EXPECT_EQ(handed.last, PngChunkStream::Result::ended);
    EXPECT_EQ(Bytes(handed.bytes.begin(), handed.bytes.begin() + long(start.size())), start);
    // A length beyond 2^31 - 1 is the decoder's to refuse: handed on as it is.
    Bytes huge = joined({start, png::chunk("tEXt", {1, 2, 3})});
    png::putBigEndian32(huge, start.size(), 0x80000000u);
    const Handed whole = handedOn(dir, huge, 4096);
    EXPECT_EQ(Bytes(whole.bytes.begin(), whole.bytes.begin() + long(huge.size())), huge);
}

#if defined(GP32CONV_HAVE_PNG)

TEST(PngChunks, PicturesWithChunksPassedOverGiveTheOutputOfThePlainFile)
{
    // 4 x 1 RGB, with a tRNS colour that the converter keeps and chunks it
    // does not use, before and after the image data.
    const std::vector<Bytes> rows = {{0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}};
    const Bytes trns = png::chunk("tRNS", {0, 0, 0, 0, 0, 0});
    const Bytes text = png::chunk("tEXt", joined({{'C', 'o', 'm', 'm', 'e', 'n', 't', 0}, Bytes(300000, 'x')}));
    const Bytes time = png::chunk("tIME", {0x07, 0xEA, 12, 25, 6, 0, 0});
    TempDir dir;
    writeBytes(dir.file("plain.png"), png::picture(4, 8, 2, rows, trns));
    writeBytes(dir.file("chunks.png"), png::picture(4, 8, 2, rows, joined({text, trns, time}), joined({text, time})));
    const RunResult plain = runConverterWith({"-i", dir.file("plain.png"), "-o", dir.file("plain.gp32")});
    const RunResult chunks = runConverterWith({"-i", dir.file("chunks.png"), "-o", dir.file("chunks.gp32")});
    EXPECT_EQ(plain.status, 0) << plain.output;
    EXPECT_EQ(chunks.status, 0) << chunks.output;
    EXPECT_EQ(chunks.output, "Loading a 4x1 32bits (0 colors) picture...\n");
    EXPECT_EQ(readBytes(dir.file("chunks.gp32")), readBytes(dir.file("plain.gp32")));
    // The black pixel is the transparent one.
    EXPECT_EQ(readBytes(dir.file("chunks.gp32")), (Bytes{0x00, 0x00, 0x01, 0xF8, 0xC1, 0x07, 0x3F, 0x00}));
}

#endif
