// Whole PNG files built in a test, without a compressor: the image data is a
// zlib stream of stored blocks, which every decoder reads.
#pragma once

#include <cstdint>
#include <vector>

#include "support/PngChunks.h"

namespace png {

// `data` as a zlib stream of stored (uncompressed) deflate blocks.
inline Bytes storedZlib(const Bytes& data)
{
    Bytes out = {0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t n = data.size() - at < 65535 ? data.size() - at : 65535;
        const bool last = at + n == data.size();
        out.push_back(last ? 1 : 0);
        out.push_back(std::uint8_t(n));
        out.push_back(std::uint8_t(n >> 8));
        out.push_back(std::uint8_t(~n));
        out.push_back(std::uint8_t(~n >> 8));
        out.insert(out.end(), data.begin() + long(at), data.begin() + long(at + n));
        at += n;
    } while (at < data.size());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    const std::uint32_t adler = b << 16 | a;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(adler >> shift));
    return out;
}

// A PNG of `rows` (each row's bytes without its filter byte, which is 0),
// with `before` placed between IHDR and IDAT and `after` between IDAT and IEND.
inline Bytes picture(std::uint32_t width, std::uint8_t bitDepth, std::uint8_t colorType,
                     const std::vector<Bytes>& rows, const Bytes& before = {}, const Bytes& after = {})
{
    Bytes file = signature();
    const Bytes ihdr = header(width, std::uint32_t(rows.size()), bitDepth, colorType);
    file.insert(file.end(), ihdr.begin(), ihdr.end());
    file.insert(file.end(), before.begin(), before.end());
    Bytes raw;
    for (const Bytes& row : rows) {
        raw.push_back(0);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    const Bytes idat = chunk("IDAT", storedZlib(raw));
    file.insert(file.end(), idat.begin(), idat.end());
    file.insert(file.end(), after.begin(), after.end());
    const Bytes iend = chunk("IEND", {});
    file.insert(file.end(), iend.begin(), iend.end());
    return file;
}

}  // namespace png
