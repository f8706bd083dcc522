// Plain rows read from the file a block at a time, as they are written: the
// same outputs as the rows read in whole, a file that shrinks meanwhile
// reported, not written, and no more rows fetched than a block holds.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "gp32/CSourceWriter.h"
#include "gp32/IndexedPicture.h"
#include "gp32/IndexedWriter.h"
#include "gp32/RawWriter.h"
#include "picture/FileRows.h"
#include "picture/Picture.h"
#include "picture/PictureView.h"
#include "picture/Transforms.h"
#include "support/BitmapBuilder.h"
#include "support/ReferenceMoves.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The raw words of `path` through `letters`, its rows left in the file or
// read in whole first.
Bytes rawOf(const TempDir& dir, const std::string& path, const char* letters, bool whole)
{
    Picture picture;
    ::testing::internal::CaptureStdout();
    bool failed = picture.loadBitmap(path.c_str());
    applyTransformList(picture, letters);
    EXPECT_EQ(picture.rowsInFile(), !failed);
    if (whole)
        failed = failed || picture.readRows();
    const std::string out = dir.file(whole ? "whole.gp32" : "streamed.gp32");
    PictureView view(picture);
    failed = failed || saveGp32(out.c_str(), view);
    ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(failed) << letters;
    return readBytes(out);
}

}  // namespace

TEST(FileRows, BlocksOfRowsGiveTheOutputsOfTheWholePicture)
{
    // Rows of 3003 bytes and one fill byte, 1.2 MB in all: more than one
    // block, rows of a block handed out forwards, backwards and mirrored; at
    // 8 bits and 32 bits as well, stored bottom-up and top-down.
    TempDir dir;
    struct Shape {
        std::int32_t width, height;
        std::uint16_t depth;
    };
    for (const Shape& shape : {Shape{1001, 400, 24}, Shape{1001, -400, 24}, Shape{3001, 351, 8}, Shape{257, -1031, 32}}) {
        BitmapBuilder bmp;
        bmp.size(shape.width, shape.height, shape.depth);
        if (shape.depth == 8)
            bmp.withPalette(Bytes(3 * 256, 0x5A));
        const std::size_t rows = std::size_t(shape.height < 0 ? -shape.height : shape.height);
        bmp.pixels.resize(std::size_t(shape.width) * rows * (shape.depth / 8u));
        for (std::size_t i = 0; i < bmp.pixels.size(); ++i)
            bmp.pixels[i] = std::uint8_t(i * 7 + i / 1013);
        if (shape.depth == 8)
            for (int entry = 0; entry < 256; ++entry)
                bmp.palette[std::size_t(4 * entry)] = std::uint8_t(entry);
        const std::string path = dir.file("in.bmp");
        writeBytes(path, bmp.build());
        for (const char* letters : {"Y", "", "X", "XY", "yyx"}) {
            SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height) + " at " +
                         std::to_string(shape.depth) + " bits, -f" + letters);
            const Bytes streamed = rawOf(dir, path, letters, false);
            EXPECT_EQ(streamed.size(), 2 * std::size_t(shape.width) * rows);
            EXPECT_TRUE(streamed == rawOf(dir, path, letters, true));
        }
    }
}

// A 1000 x 1000 24-bit picture loaded with `letters`, its rows held at once
// when `hold`, then cut in half by another program before it is written.
// Expects the cut to be reported and nothing written.
static void expectCutWhileWritingReported(const char* letters, bool hold)
{
    TempDir dir;
    BitmapBuilder bmp;
    bmp.size(1000, 1000, 24).withPixels(Bytes(3000000, 0x42));
    const std::string path = dir.file("in.bmp"), out = dir.file("out.gp32");
    writeBytes(path, bmp.build());
    Picture picture;
    ::testing::internal::CaptureStdout();
    ASSERT_FALSE(picture.loadBitmap(path.c_str()));
    applyTransformList(picture, letters);
    if (hold) {
        ASSERT_FALSE(picture.holdAllRows());
    }
    std::filesystem::resize_file(path, 54 + 1500000);
    PictureView view(picture);
    const bool failed = saveGp32(out.c_str(), view);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(failed);
    EXPECT_EQ(output, "Loading a 1000x1000 24bits (0 colors) picture...\nERREUR : '" + path +
                          "' est tronqu\xE9 : les pixels s'arr\xEAtent avant la fin de l'image.\n");
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(FileRows, AFileThatShrinksWhileItIsReadIsReportedAndNothingIsWritten)
{
    expectCutWhileWritingReported("Y", false);
}

TEST(FileRows, ATurnedFileCutShortWhileItIsMappedIsReportedNotACrash)
{
#if defined(__unix__) || defined(__APPLE__)
    // A turn maps the file; the pages past the new end cannot be read any more.
    expectCutWhileWritingReported("L", true);
#else
    GTEST_SKIP() << "a turn reads the rows in whole on this system: there is no mapping to cut short";
#endif
}

TEST(FileRows, ATurnOfRowsNotHeldIsRefusedRatherThanReadPastTheBlock)
{
    // 1001 x 400 pixels of 24 bits, rows of 3003 bytes and a fill byte, 1.2 MB
    // left in the file: more rows than one block of about 1 MiB holds, and a
    // turn needs them all at once. Without holdAllRows() the write is refused
    // with a message; after it, the words are those of the turned picture.
    struct Known {
        std::uint8_t blue, green, red;
        std::uint16_t word;  // with the flag, as every 24-bit pixel is opaque
    };
    const Known known[] = {
        {0, 0, 255, 0xF801},     {0, 255, 0, 0x07C1},     {255, 0, 0, 0x003F},
        {255, 255, 255, 0xFFFF}, {0, 0, 0, 0x0001},       {8, 8, 8, 0b00001'00001'00001'1},
        {132, 132, 132, 0b10000'10000'10000'1},           {0x18, 0x28, 0x88, 0b10001'00101'00011'1},
    };
    const std::size_t width = 1001, height = 400;
    BitmapBuilder bmp;
    bmp.size(std::int32_t(width), std::int32_t(height), 24);
    // The words in the order the file stores the rows, bottom row first.
    PixelGrid stored{width, height, 2, {}};
    for (std::size_t p = 0; p < width * height; ++p) {
        const Known& k = known[(p * 7 + p / width) % std::size(known)];
        bmp.pixels.insert(bmp.pixels.end(), {k.blue, k.green, k.red});
        stored.bytes.insert(stored.bytes.end(), {std::uint8_t(k.word), std::uint8_t(k.word >> 8)});
    }
    TempDir dir;
    const std::string path = dir.file("in.bmp"), out = dir.file("out.gp32");
    writeBytes(path, bmp.build());
    ASSERT_GT(std::filesystem::file_size(path), std::uintmax_t{1} << 20);

    Picture picture;
    ::testing::internal::CaptureStdout();
    const bool loadFailed = picture.loadBitmap(path.c_str());
    applyTransformList(picture, "L");
    bool writeFailed = false;
    if (!loadFailed) {
        PictureView view(picture);
        writeFailed = saveGp32(out.c_str(), view);
    }
    const std::string output = ::testing::internal::GetCapturedStdout();
    ASSERT_FALSE(loadFailed) << output;
    ASSERT_TRUE(picture.rowsInFile());
    EXPECT_TRUE(writeFailed);
    EXPECT_EQ(output, "Loading a 1001x400 24bits (0 colors) picture...\nERREUR : '" + path +
                          "' ne peut pas \xEAtre lu (" + std::strerror(EINVAL) + ").\n");
    EXPECT_FALSE(std::filesystem::exists(out));

    ::testing::internal::CaptureStdout();
    bool failed = picture.holdAllRows();
    if (!failed) {
        PictureView view(picture);
        failed = saveGp32(out.c_str(), view);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    ASSERT_FALSE(failed);
    EXPECT_TRUE(readBytes(out) == moved(stored, 'L').bytes);
}

TEST(FileRows, ASmallFileCutShortWhileItIsMappedIsReportedNotACrash)
{
    // A file no larger than a block is mapped when it is loaded, and every
    // writer reads its rows where they lie, whatever the orientation. Cut in
    // half meanwhile, it is reported by each, and nothing is written.
#if !defined(__unix__) && !defined(__APPLE__)
    GTEST_SKIP() << "files are read, not mapped, on this system: there is no mapping to cut short";
#endif
    enum class Output { raw, csource, index, palettize };
    struct Case {
        const char* letters;
        Output output;
        std::uint16_t depth;
    };
    const Case cases[] = {
        {"", Output::raw, 24},      {"X", Output::raw, 24},         {"Y", Output::raw, 24},
        {"L", Output::raw, 24},     {"", Output::csource, 24},      {"X", Output::index, 8},
        {"", Output::index, 8},     {"", Output::palettize, 24},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string("-f") + test.letters + ", output " + std::to_string(int(test.output)));
        TempDir dir;
        BitmapBuilder bmp;
        bmp.size(400, 400, test.depth).withPixels(Bytes(400 * 400 * (test.depth / 8u), 0x42));
        if (test.depth == 8)
            bmp.withPalette(Bytes(3 * 256, 0x5A));
        const std::string path = dir.file("in.bmp"), out = dir.file("out");
        const Bytes file = bmp.build();
        ASSERT_LE(file.size(), FileRows::blockBytes);
        writeBytes(path, file);
        Picture picture;
        ::testing::internal::CaptureStdout();
        ASSERT_FALSE(picture.loadBitmap(path.c_str()));
        applyTransformList(picture, test.letters);
        ASSERT_FALSE(picture.orientation.transposed && picture.holdAllRows());
        std::filesystem::resize_file(path, file.size() / 2);
        PictureView view(picture);
        IndexedPicture built;
        bool failed = true;
        switch (test.output) {
        case Output::raw:
            failed = saveGp32(out.c_str(), view);
            break;
        case Output::csource:
            failed = saveCSource(out.c_str(), "pic", view);
            break;
        case Output::index:
            failed = saveIndexed(out.c_str(), true, view);
            break;
        case Output::palettize:
            failed = palettizePicture(view, path.c_str(), built) != Palettizing::built;
            break;
        }
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(failed);
        EXPECT_EQ(output, "Loading a 400x400 " + std::to_string(test.depth) + "bits (" +
                              (test.depth == 8 ? "256" : "0") + " colors) picture...\n" +
                              (test.depth == 8 ? "Reading palette...\n" : "") + "ERREUR : '" + path +
                              "' est tronqu\xE9 : les pixels s'arr\xEAtent avant la fin de l'image.\n");
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST(FileRows, ColoursCountedFromAFileCutShortEndTheRunWithTheCutAlone)
{
    // -8 on a true-colour picture reads its rows to count the colours; when
    // they cannot be read, that is all there is to say: no palette
    // complaint, no writer's message after it.
    TempDir dir;
    BitmapBuilder bmp;
    bmp.size(1000, 1000, 24).withPixels(Bytes(3000000, 0x42));
    const std::string path = dir.file("in.bmp");
    writeBytes(path, bmp.build());
    Picture picture;
    ::testing::internal::CaptureStdout();
    ASSERT_FALSE(picture.loadBitmap(path.c_str()));
    std::filesystem::resize_file(path, 54 + 1500000);
    PictureView view(picture);
    IndexedPicture built;
    const Palettizing outcome = palettizePicture(view, path.c_str(), built);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(outcome, Palettizing::unreadable);
    EXPECT_EQ(output, "Loading a 1000x1000 24bits (0 colors) picture...\nERREUR : '" + path +
                          "' est tronqu\xE9 : les pixels s'arr\xEAtent avant la fin de l'image.\n");
}
