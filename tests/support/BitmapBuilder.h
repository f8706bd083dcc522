// Builds bitmap files byte by byte, so that each test shows the fields it sets.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct BitmapBuilder {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bitsPerPixel = 24;
    std::uint32_t colorsUsed = 0;
    std::uint32_t infoHeaderSize = 40;
    // Rows as the picture holds them, without fill bytes, bottom row first.
    std::vector<std::uint8_t> pixels;
    // Raw bytes placed right after the information header (4 per entry).
    std::vector<std::uint8_t> palette;
    // Where the pixel data starts; 0 puts it right after the palette.
    std::uint32_t dataOffset = 0;
    // Value of each fill byte, so that tests can tell fill from pixels.
    std::uint8_t fillByte = 0xEE;

    BitmapBuilder& size(std::int32_t w, std::int32_t h, std::uint16_t depth)
    {
        width = w;
        height = h;
        bitsPerPixel = depth;
        return *this;
    }
    BitmapBuilder& withPixels(std::vector<std::uint8_t> bytes)
    {
        pixels = std::move(bytes);
        return *this;
    }
    // Palette entries given as blue, green, red triples; reserved bytes are 0.
    BitmapBuilder& withPalette(const std::vector<std::uint8_t>& bgrTriples)
    {
        palette.clear();
        for (std::size_t i = 0; i + 2 < bgrTriples.size(); i += 3)
            palette.insert(palette.end(), {bgrTriples[i], bgrTriples[i + 1], bgrTriples[i + 2], 0});
        return *this;
    }

    std::size_t storedRowBytes() const
    {
        const std::size_t row = std::size_t(width) * ((bitsPerPixel + 7u) / 8u);
        return (row + 3) / 4 * 4;
    }

    std::vector<std::uint8_t> build() const
    {
        const std::size_t rowBytes = std::size_t(width) * ((bitsPerPixel + 7u) / 8u);
        const std::uint32_t offset =
            dataOffset != 0 ? dataOffset : std::uint32_t(14 + infoHeaderSize + palette.size());
        std::vector<std::uint8_t> file(14 + std::max<std::size_t>(infoHeaderSize, 40), 0);
        file[0] = 'B';
        file[1] = 'M';
        put32(file, 10, offset);
        put32(file, 14, infoHeaderSize);
        put32(file, 18, std::uint32_t(width));
        put32(file, 22, std::uint32_t(height));
        file[26] = 1;
        file[28] = std::uint8_t(bitsPerPixel);
        file[29] = std::uint8_t(bitsPerPixel >> 8);
        put32(file, 46, colorsUsed);
        file.resize(14 + infoHeaderSize, 0);
        file.insert(file.end(), palette.begin(), palette.end());
        file.resize(std::max<std::size_t>(file.size(), offset), 0);
        for (std::size_t start = 0; start + rowBytes <= pixels.size() && rowBytes > 0; start += rowBytes) {
            file.insert(file.end(), pixels.begin() + std::ptrdiff_t(start),
                        pixels.begin() + std::ptrdiff_t(start + rowBytes));
            file.insert(file.end(), storedRowBytes() - rowBytes, fillByte);
        }
        return file;
    }

    static void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
    }
};

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
