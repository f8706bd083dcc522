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
    std::int32_t height = 0;  // negative: `pixels` hold the top row first
    std::uint16_t bitsPerPixel = 24;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    std::uint32_t infoHeaderSize = 40;
    // Rows as the file stores them, without fill bytes, in file order
    // (bottom row first for a positive height). Rows of 1, 2 and 4 bits are
    // packed; withIndices() packs them from one index per pixel.
    std::vector<std::uint8_t> pixels;
    // When not empty, the pixel data as it stands (a run-length stream,
    // say), in place of the rows of `pixels`.
    std::vector<std::uint8_t> data;
    // Channel masks, 4 bytes each from offset 54: inside an information
    // header of 56 bytes or more, right after a 40-byte one.
    std::vector<std::uint32_t> masks;
    // Raw bytes placed after the information header and masks (4 per entry).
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
    // One palette index per pixel, rows in file order, packed into rows of
    // the depth: the first pixel in the most significant bits; a row's last
    // byte is filled up with zero bits.
    BitmapBuilder& withIndices(const std::vector<std::uint8_t>& indices)
    {
        pixels.clear();
        const std::size_t columns = std::size_t(width);
        if (bitsPerPixel >= 8 || columns == 0) {
            pixels = indices;
            return *this;
        }
        const unsigned perByte = 8u / bitsPerPixel;
        for (std::size_t start = 0; start + columns <= indices.size(); start += columns)
            for (std::size_t c = 0; c < columns; ++c) {
                if (c % perByte == 0)
                    pixels.push_back(0);
                const unsigned shift = 8u - bitsPerPixel * unsigned(c % perByte + 1);
                pixels.back() = std::uint8_t(pixels.back() | (indices[start + c] << shift));
            }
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

    // The bytes of a row that hold its pixels.
    std::size_t rowBytes() const { return (std::size_t(width) * bitsPerPixel + 7) / 8; }
    std::size_t storedRowBytes() const { return (rowBytes() + 3) / 4 * 4; }

    std::vector<std::uint8_t> build() const
    {
        const std::size_t rowBytes = this->rowBytes();
        const std::size_t masksEnd = 54 + 4 * masks.size();
        const std::size_t infoEnd = std::size_t{14} + infoHeaderSize;
        const std::size_t paletteStart = std::max<std::size_t>({infoEnd, 54, masks.empty() ? 0 : masksEnd});
        const std::uint32_t offset = dataOffset != 0 ? dataOffset : std::uint32_t(paletteStart + palette.size());
        std::vector<std::uint8_t> file(paletteStart, 0);
        file[0] = 'B';
        file[1] = 'M';
        put32(file, 10, offset);
        put32(file, 14, infoHeaderSize);
        put32(file, 18, std::uint32_t(width));
        put32(file, 22, std::uint32_t(height));
        file[26] = 1;
        file[28] = std::uint8_t(bitsPerPixel);
        file[29] = std::uint8_t(bitsPerPixel >> 8);
        put32(file, 30, compression);
        put32(file, 46, colorsUsed);
        for (std::size_t i = 0; i < masks.size(); ++i)
            put32(file, 54 + 4 * i, masks[i]);
        file.insert(file.end(), palette.begin(), palette.end());
        file.resize(std::max<std::size_t>(file.size(), offset), 0);
        if (!data.empty()) {
            file.insert(file.end(), data.begin(), data.end());
            return file;
        }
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
