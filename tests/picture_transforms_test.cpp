// Flips, quarter turns and the transform step.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/Picture.h"
#include "picture/PictureView.h"
#include "picture/Transforms.h"
#include "support/AddressSpaceCap.h"
#include "support/BitmapBuilder.h"
#include "support/MemoryPicture.h"
#include "support/ReferenceMoves.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte b of pixel p holds 16 * p + b + 1: every byte of a picture with fewer
// than 16 pixels tells both its pixel and its place in the pixel.
Bytes numberedPixels(std::size_t count, std::size_t pixelBytes)
{
    Bytes bytes(count * pixelBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(16 * (i / pixelBytes) + i % pixelBytes + 1);
    return bytes;
}

// The pixels of `order`, in that order, numbered as numberedPixels numbers them.
Bytes pixelsInOrder(const std::vector<std::size_t>& order, std::size_t pixelBytes)
{
    const Bytes numbered = numberedPixels(16, pixelBytes);
    Bytes bytes;
    for (std::size_t p : order)
        bytes.insert(bytes.end(), numbered.begin() + std::ptrdiff_t(p * pixelBytes),
                     numbered.begin() + std::ptrdiff_t((p + 1) * pixelBytes));
    return bytes;
}

// A palettized picture gets an entry to show that its palette stays put.
Picture makePicture(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel, const Bytes& bytes)
{
    Picture picture = pictureInMemory(width, height, bytesPerPixel * 8, bytes);
    if (picture.palettized) {
        picture.colorCount = 256;
        picture.palette[7] = {1, 2, 3, 4};
    }
    return picture;
}

// The pixels as a writer sees them: every row in output order.
Bytes contents(const Picture& picture)
{
    PictureView view(picture);
    Bytes bytes;
    for (RowBlock block; !view.next(block) && block.count > 0;)
        for (std::size_t k = 0; k < block.count; ++k) {
            const std::uint8_t* row = block.first + std::ptrdiff_t(k) * block.stride;
            bytes.insert(bytes.end(), row, row + view.rowBytes());
        }
    return bytes;
}

using Operation = void (*)(Picture&);

void doFlipX(Picture& picture)
{
    picture.flipX();
}
void doFlipY(Picture& picture)
{
    picture.flipY();
}
void doRotateLeft(Picture& picture)
{
    picture.rotateLeft();
}
void doRotateRight(Picture& picture)
{
    picture.rotateRight();
}

struct Named {
    const char* name;
    char letter;  // the move of the reference
    Operation apply;
    bool turns;
};
const Named allOperations[] = {{"flipX", 'X', doFlipX, false},
                               {"flipY", 'Y', doFlipY, false},
                               {"rotateLeft", 'L', doRotateLeft, true},
                               {"rotateRight", 'R', doRotateRight, true}};

// The picture as a writer sees it, to be held against the reference moves.
PixelGrid gridOf(const Picture& picture)
{
    return {std::size_t(picture.width), std::size_t(picture.height), std::size_t(picture.bytesPerPixel),
            contents(picture)};
}

}  // namespace

TEST(PictureTransform, ThreeByTwoMovesWholePixelsAtEveryDepth)
{
    // p0 p1 p2 / p3 p4 p5, width 3 and height 2.
    struct Case {
        const char* name;
        Operation apply;
        std::int32_t width, height;
        std::vector<std::size_t> order;
    };
    const Case cases[] = {
        {"flipX", doFlipX, 3, 2, {2, 1, 0, 5, 4, 3}},
        {"flipY", doFlipY, 3, 2, {3, 4, 5, 0, 1, 2}},
        {"rotateLeft", doRotateLeft, 2, 3, {2, 5, 1, 4, 0, 3}},
        {"rotateRight", doRotateRight, 2, 3, {3, 0, 4, 1, 5, 2}},
    };
    for (std::int32_t pixelBytes : {1, 3, 4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(pixelBytes) + " bytes per pixel");
            Picture picture = makePicture(3, 2, pixelBytes, numberedPixels(6, std::size_t(pixelBytes)));
            c.apply(picture);
            EXPECT_EQ(picture.width, c.width);
            EXPECT_EQ(picture.height, c.height);
            EXPECT_EQ(contents(picture), pixelsInOrder(c.order, std::size_t(pixelBytes)));
            // Only the pixels and the dimensions move.
            EXPECT_EQ(picture.bytesPerPixel, pixelBytes);
            EXPECT_EQ(picture.bitsPerPixel, pixelBytes * 8);
            EXPECT_EQ(picture.palettized, pixelBytes == 1);
            if (pixelBytes == 1) {
                EXPECT_EQ(picture.palette[7].red, 3);
            }
        }
    }
}

TEST(PictureTransform, SmallAndOddSizesMatchTheDefinitions)
{
    // Widths and heights of 1 and odd sizes leave a middle row or column that
    // must stay put; 2, 5 and 8192 bytes per pixel take the copy for any size
    // (8192 is the size of a pixel of depth 65535).
    struct Size {
        std::int32_t width, height, pixelBytes;
    };
    const Size sizes[] = {{1, 1, 3}, {1, 5, 1}, {5, 1, 4}, {3, 5, 2}, {5, 3, 5}, {7, 7, 3}, {3, 1, 8192}, {2, 3, 8192}};
    for (const Size& size : sizes) {
        const std::size_t count = std::size_t(size.width) * std::size_t(size.height);
        const Picture start = makePicture(size.width, size.height, size.pixelBytes,
                                          numberedPixels(count, std::size_t(size.pixelBytes)));
        for (const Named& operation : allOperations) {
            SCOPED_TRACE(std::string(operation.name) + " on " + std::to_string(size.width) + "x" +
                         std::to_string(size.height) + "x" + std::to_string(size.pixelBytes));
            Picture picture = makePicture(size.width, size.height, size.pixelBytes, contents(start));
            operation.apply(picture);
            EXPECT_EQ(gridOf(picture), moved(gridOf(start), operation.letter));
        }
    }
}

TEST(PictureTransform, PicturesLargerThanATileMatchTheDefinitions)
{
    // Sizes that leave partial tiles on both axes, one flat enough that a
    // whole row of tiles is partial, and rows of a multiple of 1 KiB before
    // or after the turn, which are turned in smaller tiles.
    struct Size {
        std::int32_t width, height;
    };
    const Size sizes[] = {{131, 77}, {200, 3}, {65, 129}, {1024, 37}, {37, 512}};
    for (std::int32_t pixelBytes : {1, 2, 3, 4, 6}) {
        for (const Size& size : sizes) {
            Bytes bytes(std::size_t(size.width) * std::size_t(size.height) * std::size_t(pixelBytes));
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = std::uint8_t(i * 131 + i / 251);
            const Picture start = makePicture(size.width, size.height, pixelBytes, bytes);
            for (const Named& operation : allOperations) {
                SCOPED_TRACE(std::string(operation.name) + " on " + std::to_string(size.width) + "x" +
                             std::to_string(size.height) + "x" + std::to_string(pixelBytes));
                Picture picture = makePicture(size.width, size.height, pixelBytes, bytes);
                operation.apply(picture);
                EXPECT_EQ(gridOf(picture), moved(gridOf(start), operation.letter));
            }
        }
    }
}

TEST(PictureTransform, TurnsUndoEachOther)
{
    for (std::int32_t pixelBytes : {1, 3, 4, 7}) {
        SCOPED_TRACE(pixelBytes);
        Bytes bytes(std::size_t(70 * 93 * pixelBytes));
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(i * 7 + i / 13);
        Picture picture = makePicture(70, 93, pixelBytes, bytes);
        for (int turn = 0; turn < 4; ++turn)
            picture.rotateLeft();
        EXPECT_EQ(picture.width, 70);
        EXPECT_TRUE(contents(picture) == bytes) << "LLLL";
        picture.rotateLeft();
        picture.rotateRight();
        EXPECT_EQ(picture.width, 70);
        EXPECT_TRUE(contents(picture) == bytes) << "LR";
    }
}

TEST(PictureTransform, EmptyPicturesOnlyTradeTheirDimensions)
{
    // Width 0, height 0, and depth 0 (no byte per pixel) with dimensions whose
    // pixel count would take seconds to walk.
    struct Case {
        std::int32_t width, height, pixelBytes;
    };
    const Case cases[] = {{0, 2, 3}, {2, 0, 1}, {0, 0, 4}, {46000, 46000, 0}};
    for (const Case& c : cases) {
        for (const Named& operation : allOperations) {
            SCOPED_TRACE(std::string(operation.name) + " on " + std::to_string(c.width) + "x" +
                         std::to_string(c.height) + "x" + std::to_string(c.pixelBytes));
            Picture picture = makePicture(c.width, c.height, c.pixelBytes, {});
            operation.apply(picture);
            EXPECT_EQ(picture.width, operation.turns ? c.height : c.width);
            EXPECT_EQ(picture.height, operation.turns ? c.width : c.height);
            EXPECT_EQ(picture.pixels.size(), 0u);
            EXPECT_EQ(picture.bytesPerPixel, c.pixelBytes);
        }
    }
}

TEST(PictureTransform, LettersApplyInOrderAndOthersAreSkipped)
{
    struct Case {
        const char* letters;  // nullptr: no -f at all
        std::int32_t width, height;
        std::vector<std::size_t> order;
    };
    const Case cases[] = {
        {nullptr, 3, 2, {3, 4, 5, 0, 1, 2}},
        {"", 3, 2, {0, 1, 2, 3, 4, 5}},
        {"q", 3, 2, {0, 1, 2, 3, 4, 5}},
        {"yy", 3, 2, {0, 1, 2, 3, 4, 5}},
        {"Yy", 3, 2, {0, 1, 2, 3, 4, 5}},
        {"x", 3, 2, {2, 1, 0, 5, 4, 3}},
        {"X", 3, 2, {2, 1, 0, 5, 4, 3}},
        {"l", 2, 3, {2, 5, 1, 4, 0, 3}},
        {"L", 2, 3, {2, 5, 1, 4, 0, 3}},
        {"r", 2, 3, {3, 0, 4, 1, 5, 2}},
        {"R", 2, 3, {3, 0, 4, 1, 5, 2}},
        {"LLLL", 3, 2, {0, 1, 2, 3, 4, 5}},
        {"lR", 3, 2, {0, 1, 2, 3, 4, 5}},
        // Order matters: a turn then a mirror is not a mirror then a turn.
        {"Lx", 2, 3, {5, 2, 4, 1, 3, 0}},
        {"xL", 2, 3, {0, 3, 1, 4, 2, 5}},
        {"-Y z!", 3, 2, {3, 4, 5, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters == nullptr ? "no list" : std::string("'") + c.letters + "'");
        Picture picture = makePicture(3, 2, 3, numberedPixels(6, 3));
        applyTransformList(picture, c.letters);
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        EXPECT_EQ(contents(picture), pixelsInOrder(c.order, 3));
    }
}

namespace {

// An 8-bit 3 x 2 bitmap whose index bytes number its pixels in file order.
std::string writeNumberedBitmap(const TempDir& dir)
{
    BitmapBuilder bmp;
    bmp.size(3, 2, 8).withPixels({0, 1, 2, 3, 4, 5});
    const std::string path = dir.file("in.bmp");
    writeBytes(path, bmp.build());
    return path;
}

}  // namespace

TEST(PictureTransform, WholeProgramAppliesTheLettersOfMinusF)
{
    TempDir dir;
    const std::string source = writeNumberedBitmap(dir);
    struct Case {
        std::vector<std::string> transformOptions;
        Bytes indices;
    };
    const Case cases[] = {
        {{}, {3, 4, 5, 0, 1, 2}},  // top row first
        {{"-f"}, {0, 1, 2, 3, 4, 5}},
        {{"-fq"}, {0, 1, 2, 3, 4, 5}},
        {{"-fyy"}, {0, 1, 2, 3, 4, 5}},
        {{"-FY"}, {3, 4, 5, 0, 1, 2}},
        {{"-fX"}, {2, 1, 0, 5, 4, 3}},
        {{"-fl"}, {2, 5, 1, 4, 0, 3}},
        {{"-fR"}, {3, 0, 4, 1, 5, 2}},
        {{"-fLLLL"}, {0, 1, 2, 3, 4, 5}},
        {{"-fx", "-fy"}, {3, 4, 5, 0, 1, 2}},  // the later -f replaces the earlier
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"-i", source, "-o", dir.file("out.idx"), "-8"};
        arguments.insert(arguments.end(), c.transformOptions.begin(), c.transformOptions.end());
        const RunResult run = runConverterWith(arguments);
        SCOPED_TRACE(c.transformOptions.empty() ? "no -f" : c.transformOptions.back());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output,
                  "Loading a 3x2 8bits (256 colors) picture...\nReading palette...\n"
                  "Already palettized. Skip PALETTIZATION sequence!\n");
        EXPECT_EQ(readBytes(dir.file("out.idx")), c.indices);
    }
}

TEST(PictureTransform, WholeProgramWritesTheTopRowFirstByDefault)
{
    // File order is bottom row first: a blue bottom row under a red top row.
    TempDir dir;
    BitmapBuilder bmp;
    bmp.size(1, 2, 24).withPixels({255, 0, 0, /**/ 0, 0, 255});
    writeBytes(dir.file("in.bmp"), bmp.build());
    ASSERT_EQ(runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out.gp32")}).status, 0);
    EXPECT_EQ(readBytes(dir.file("out.gp32")), (Bytes{0x01, 0xF8, 0x3F, 0x00}));  // red, then blue
    ASSERT_EQ(runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out.gp32"), "-f"}).status, 0);
    EXPECT_EQ(readBytes(dir.file("out.gp32")), (Bytes{0x3F, 0x00, 0x01, 0xF8}));
}

#if defined(GP32CONV_CAN_LIMIT_MEMORY)

namespace {

// Child exit codes of the memory tests, so that each failure says which check.
enum ChildResult : int { passed = 0, cannotCap = 10, cannotWrite, wrongOutput, wrongStatus };

}  // namespace

TEST(PictureTransformDeathTest, TurnsNeedNoSecondPictureBuffer)
{
    // A 12 MiB picture with room for its own buffer and 8 MiB more: a list of
    // turns and flips is only a change of orientation, and the rows are
    // gathered a few at a time as they are written.
    TempDir dir;
    BitmapBuilder bmp;
    bmp.size(2048, 2048, 24);
    bmp.pixels.resize(std::size_t{2048} * 2048 * 3);
    for (std::size_t i = 0; i < bmp.pixels.size(); ++i)
        bmp.pixels[i] = std::uint8_t(i / 3 + i / 6151);
    writeBytes(dir.file("in.bmp"), bmp.build());
    const std::string source = dir.file("in.bmp"), target = dir.file("out.gp32");
    const auto child = [&] {
        if (!capAddressSpace(12 * mebibyte + 8 * mebibyte))
            std::_Exit(cannotCap);
        const RunResult run = runConverterWith({"-i", source, "-o", target, "-fxLRRyL"});
        if (run.output != "Loading a 2048x2048 24bits (0 colors) picture...\n")
            std::_Exit(wrongOutput);
        if (!std::filesystem::exists(target) || std::filesystem::file_size(target) != std::size_t{2048} * 2048 * 2)
            std::_Exit(cannotWrite);
        std::_Exit(run.status == 0 ? passed : wrongStatus);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(passed), "");
}

#else

// Where the address space cannot be capped for a child process, the memory
// bound of the turns is left to the benchmarks.
#if defined(__linux__)
constexpr const char* noMemoryCap = "a sanitizer's shadow memory leaves no room to cap the address space";
#else
constexpr const char* noMemoryCap = "the address space is capped with Linux's RLIMIT_AS, which this system lacks";
#endif

TEST(PictureTransformDeathTest, TurnsNeedNoSecondPictureBuffer)
{
    GTEST_SKIP() << noMemoryCap;
}

#endif
