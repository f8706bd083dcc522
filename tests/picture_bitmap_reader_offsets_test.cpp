// Offsets in a bitmap's header are 32-bit and unsigned: pixel data 2 GiB or
// more into the file must be read where it is, on Windows too, where a
// `long` file offset stops short of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"

TEST(PictureOffsets, PixelDataFromTwoToFourGibibytesIntoTheFileIsRead)
{
    // Sparse files: only the header and the pixels at the end take room.
    const std::uint32_t offsets[] = {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF0u};
    TempDir dir;
    for (const std::uint32_t offset : offsets) {
        SCOPED_TRACE(offset);
        BitmapBuilder bmp;
        bmp.size(2, 1, 24);
        std::vector<std::uint8_t> header = bmp.build();
        BitmapBuilder::put32(header, 10, offset);
        const std::string path = dir.file("far.bmp");
        writeBytes(path, header);
        std::filesystem::resize_file(path, offset);
        // Red, then blue, and the row's two fill bytes.
        const std::uint8_t pixels[] = {0, 0, 255, 255, 0, 0, 0, 0};
        std::FILE* file = std::fopen(path.c_str(), "ab");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(pixels, 1, sizeof pixels, file), sizeof pixels);
        ASSERT_EQ(std::fclose(file), 0);

        const RunResult run = runConverterWith({"-i", path, "-o", dir.file("out.gp32")});
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(readBytes(dir.file("out.gp32")), (std::vector<std::uint8_t>{0x01, 0xF8, 0x3F, 0x00}));
        std::filesystem::remove(path);
    }
}
