// Headers that contradict their own file: an information header longer than
// the file, and pixels said to start inside the headers (or inside the
// channel masks that follow a short header). Each is refused right after the
// header-size check, before the depth and everything after it, with no
// output; the boundary cases just inside are read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string cutShort = "est tronqu\xE9 : les pixels s'arr\xEAtent avant la fin de l'image.\n";

std::string pixelsInHeaders(unsigned offset)
{
    return ": les pixels commencent dans l'en-t\xEAte (position " + std::to_string(offset) + ").\n";
}

// A 2 x 2 picture at `depth` with `compression`, its pixels where its
// headers (and the masks after a short one) end.
BitmapBuilder picture(std::uint16_t depth, std::uint32_t compression = 0, std::uint32_t infoHeaderSize = 40,
                      std::size_t maskCount = 0)
{
    BitmapBuilder bmp;
    bmp.size(2, 2, depth);
    bmp.compression = compression;
    bmp.infoHeaderSize = infoHeaderSize;
    bmp.masks.assign(maskCount, 0);
    if (maskCount >= 3)
        bmp.masks = depth == 16 ? std::vector<std::uint32_t>{0x7C00, 0x03E0, 0x001F}
                                : std::vector<std::uint32_t>{0xFF0000, 0xFF00, 0xFF};
    if (maskCount == 4)
        bmp.masks.push_back(0);
    if (depth <= 8)
        bmp.palette = Bytes(4 << depth, 0x40);
    bmp.pixels.assign(bmp.rowBytes() * 2, 0x11);
    return bmp;
}

Bytes withOffset(BitmapBuilder bmp, std::uint32_t offset)
{
    Bytes file = bmp.build();
    // The pixels stay where they are; only the field says otherwise.
    BitmapBuilder::put32(file, 10, offset);
    return file;
}

Bytes withHeaderSize(Bytes file, std::uint32_t size)
{
    BitmapBuilder::put32(file, 14, size);
    return file;
}

std::string convert(const TempDir& dir, const Bytes& file, int& status)
{
    writeBytes(dir.file("in.bmp"), file);
    std::filesystem::remove(dir.file("out"));
    const RunResult run = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out"), "-8", "-pgp32",
                                            dir.file("out.pal")});
    status = run.status;
    return run.output;
}

}  // namespace

TEST(DamagedHeaders, AreRefusedBeforeTheDepthWithNoOutput)
{
    TempDir dir;
    Bytes depth7 = picture(24).build();
    depth7[28] = 7;
    const Bytes plain = picture(24).build();  // 54 + 2 x 8 bytes
    struct Case {
        const char* what;
        Bytes file;
        std::string reason;  // after "ERREUR : 'source' "
    };
    const Case cases[] = {
        // The information header.
        {"a header of 0xFFFFFFF0 bytes", withHeaderSize(plain, 0xFFFFFFF0), cutShort},
        {"a header of 0xFFFFFFFF bytes", withHeaderSize(plain, 0xFFFFFFFF), cutShort},
        {"a header one byte past the end", withHeaderSize(plain, std::uint32_t(plain.size() - 14 + 1)), cutShort},
        // A header that is too short says so first, however long the file.
        {"a header of 12 bytes", withHeaderSize(plain, 12), ": en-t\xEAte de 12 octets non pris en charge.\n"},
        // The data offset.
        {"pixels at offset 0", withOffset(picture(24), 0), pixelsInHeaders(0)},
        {"pixels in the file header", withOffset(picture(24), 10), pixelsInHeaders(10)},
        {"pixels one byte before the information header ends", withOffset(picture(24), 53), pixelsInHeaders(53)},
        {"pixels inside a 124-byte header", withOffset(picture(24, 0, 124), 100), pixelsInHeaders(100)},
        {"8 bits, pixels inside the header", withOffset(picture(8), 20), pixelsInHeaders(20)},
        // Three masks after a 40-byte header with bit fields, four with
        // alpha bit fields; a header that holds some of them leaves fewer.
        {"16 bits, pixels on the masks", withOffset(picture(16, 3, 40, 3), 54), pixelsInHeaders(54)},
        {"16 bits, pixels on the last mask", withOffset(picture(16, 3, 40, 3), 62), pixelsInHeaders(62)},
        {"32 bits, pixels on the masks", withOffset(picture(32, 3, 40, 3), 65), pixelsInHeaders(65)},
        {"32 bits, alpha bit fields, pixels on the alpha mask", withOffset(picture(32, 6, 40, 4), 66),
         pixelsInHeaders(66)},
        {"a 52-byte header holds three masks, not the fourth of compression 6",
         withOffset(picture(32, 6, 52, 4), 66), pixelsInHeaders(66)},
        // Damage comes before the depth: a depth of 7 with pixels in the
        // header is refused for its pixels.
        {"depth 7, pixels in the header", [&] {
             Bytes file = depth7;
             BitmapBuilder::put32(file, 10, 30);
             return file;
         }(),
         pixelsInHeaders(30)},
        {"depth 7, header past the end", withHeaderSize(depth7, 4000), cutShort},
        // And a header past the end comes before the pixels' offset.
        {"both", withHeaderSize(withOffset(picture(24), 0), 4000), cutShort},
    };
    for (const Case& c : cases) {
        int status = 0;
        const std::string output = convert(dir, c.file, status);
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_EQ(output, "ERREUR : '" + dir.file("in.bmp") + "' " + c.reason) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out"))) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.pal"))) << c.what;
    }
}

TEST(DamagedHeaders, PixelsRightAfterTheHeadersAndMasksAreRead)
{
    TempDir dir;
    struct Case {
        const char* what;
        Bytes file;
        const char* loading;
    };
    const Case cases[] = {
        {"a header that ends with the file, and no pixels", [] {
             BitmapBuilder empty;
             empty.size(0, 0, 24);
             return empty.build();
         }(),
         "Loading a 0x0 24bits (0 colors) picture...\n"},
        {"24 bits at offset 54", picture(24).build(), "Loading a 2x2 24bits (0 colors) picture...\n"},
        {"16 bits with masks, at offset 66", picture(16, 3, 40, 3).build(),
         "Loading a 2x2 16bits (0 colors) picture...\n"},
        {"32 bits, alpha bit fields at offset 70", picture(32, 6, 40, 4).build(),
         "Loading a 2x2 32bits (0 colors) picture...\n"},
        {"a 56-byte header holds all four masks: offset 70", picture(32, 6, 56, 4).build(),
         "Loading a 2x2 32bits (0 colors) picture...\n"},
    };
    for (const Case& c : cases) {
        writeBytes(dir.file("in.bmp"), c.file);
        const RunResult run = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out")});
        EXPECT_EQ(run.status, 0) << c.what << ": " << run.output;
        EXPECT_EQ(run.output, c.loading) << c.what;
    }
}
