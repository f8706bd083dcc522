// Through both programs and back: what gp32view draws from an output, the
// converter turns into that same output again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"
#include "support/ViewerSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Shape {
    std::int32_t width;
    std::int32_t height;
};

// Odd widths give fill bytes at every depth but 32; 1 x 1 and a single row
// or column are the smallest of each.
const Shape shapes[] = {{1, 1}, {7, 5}, {1, 9}, {33, 1}, {64, 3}, {130, 4}};

// The generator's own output is the same on every platform, unlike the
// standard distributions; the low bits are as good as the high ones.
Bytes randomBytes(std::mt19937& random, std::size_t count)
{
    Bytes bytes(count);
    for (std::uint8_t& byte : bytes)
        byte = std::uint8_t(random());
    return bytes;
}

// Runs of random length (1 to 200) of a few values, so that the run-length
// stream holds runs, literals, and runs that cross the end of a row.
Bytes runsOfIndices(std::mt19937& random, std::size_t count)
{
    Bytes bytes;
    while (bytes.size() < count) {
        const std::size_t length = 1 + random() % 200;
        const std::uint8_t value = std::uint8_t(random() % 6 == 0 ? random() : random() % 4);
        bytes.insert(bytes.end(), std::min(length, count - bytes.size()), value);
    }
    return bytes;
}

// The viewer draws a bitmap, or a PNG for a name ending in .png in any case.
std::vector<std::string> viewerPictureNames()
{
#if defined(GP32CONV_HAVE_PNG)
    return {"view.bmp", "view.png", "VIEW.Png"};
#else
    return {"view.bmp"};
#endif
}

class RoundTrip : public ::testing::Test {
protected:
    // Runs the converter and expects it to succeed.
    void convert(const std::vector<std::string>& arguments)
    {
        const RunResult run = runConverterWith(arguments);
        ASSERT_EQ(run.status, 0) << run.output;
    }
    void view(const std::vector<std::string>& arguments)
    {
        const ViewerRun run = runViewerWith(arguments);
        ASSERT_EQ(run.status, 0) << run.errors;
    }

    TempDir dir;
};

}  // namespace

// The 5-bit cut loses the low bits of each channel, so the second raw file is
// compared with the first, not with the picture.
TEST_F(RoundTrip, RawPictureOfEveryConvertedDepthComesBackTheSame)
{
    std::mt19937 random(20261222);
    for (const std::uint16_t depth : {8, 24, 32}) {
        for (const Shape shape : shapes) {
            SCOPED_TRACE(std::to_string(depth) + " bits, " + std::to_string(shape.width) + "x" +
                         std::to_string(shape.height));
            BitmapBuilder bmp;
            bmp.size(shape.width, shape.height, depth)
                .withPixels(randomBytes(random, std::size_t(shape.width) * shape.height * (depth / 8)));
            if (depth == 8)
                bmp.palette = randomBytes(random, 1024);
            writeBytes(dir.file("picture.bmp"), bmp.build());

            convert({"-i", dir.file("picture.bmp"), "-o", dir.file("first.gp32")});
            for (const std::string& viewName : viewerPictureNames()) {
                SCOPED_TRACE(viewName);
                view({"--width", std::to_string(shape.width), dir.file("first.gp32"), dir.file(viewName)});
                convert({"-i", dir.file(viewName), "-o", dir.file("second.gp32")});

                const Bytes first = readBytes(dir.file("first.gp32"));
                ASSERT_EQ(first.size(), 2u * shape.width * shape.height);
                ASSERT_EQ(readBytes(dir.file("second.gp32")), first);
            }
        }
    }
}

TEST_F(RoundTrip, IndexStreamAndPaletteComeBackTheSame)
{
    std::mt19937 random(7);
    struct Mode {
        std::vector<std::string> converterFlags;
        std::vector<std::string> viewerFlags;
    };
    const Mode modes[] = {{{"-8", "-r"}, {"--rle"}}, {{"-8"}, {}}};
    for (const Mode& mode : modes) {
        for (const Shape shape : shapes) {
            SCOPED_TRACE(mode.converterFlags.back() + ", " + std::to_string(shape.width) + "x" +
                         std::to_string(shape.height));
            BitmapBuilder bmp;
            bmp.size(shape.width, shape.height, 8)
                .withPixels(runsOfIndices(random, std::size_t(shape.width) * shape.height));
            bmp.palette = randomBytes(random, 1024);
            writeBytes(dir.file("picture.bmp"), bmp.build());

            auto converterRun = [&](const std::string& source, const std::string& indices,
                                    const std::string& palette) {
                std::vector<std::string> arguments{"-i", source, "-o", indices};
                arguments.insert(arguments.end(), mode.converterFlags.begin(), mode.converterFlags.end());
                arguments.insert(arguments.end(), {"-pgp32", palette});
                convert(arguments);
            };
            converterRun(dir.file("picture.bmp"), dir.file("first.idx"), dir.file("first.pal"));
            for (const std::string& viewName : viewerPictureNames()) {
                SCOPED_TRACE(viewName);
                std::vector<std::string> viewing{"--width", std::to_string(shape.width), "--palette",
                                                 dir.file("first.pal")};
                viewing.insert(viewing.end(), mode.viewerFlags.begin(), mode.viewerFlags.end());
                viewing.insert(viewing.end(), {dir.file("first.idx"), dir.file(viewName)});
                view(viewing);
                converterRun(dir.file(viewName), dir.file("second.idx"), dir.file("second.pal"));

                const Bytes firstIndices = readBytes(dir.file("first.idx"));
                ASSERT_FALSE(firstIndices.empty());
                ASSERT_EQ(readBytes(dir.file("second.idx")), firstIndices);
                const Bytes firstPalette = readBytes(dir.file("first.pal"));
                ASSERT_EQ(firstPalette.size(), 512u);
                ASSERT_EQ(readBytes(dir.file("second.pal")), firstPalette);
            }
        }
    }
}
