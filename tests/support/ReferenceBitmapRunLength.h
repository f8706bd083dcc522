// The bitmap run-length codes decoded as plainly as they read, a pixel at a
// time with an unbounded position: the reference that the converter's
// decoder must match, in the tests and in the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ReferenceDecoding {
    std::vector<std::uint8_t> indices;  // width x height, rows in stream order
    bool cutShort = false;
};

inline ReferenceDecoding decodeBitmapRunLengthPlainly(const std::vector<std::uint8_t>& stream, bool fourBits,
                                                      std::size_t width, std::size_t height)
{
    ReferenceDecoding result;
    result.indices.assign(width * height, 0);
    if (width == 0 || height == 0)
        return result;
    std::uint64_t x = 0, y = 0;  // y counts rows from the first in the stream
    std::size_t at = 0;
    auto paint = [&](std::uint8_t index) {
        if (x < width && y < height)
            result.indices[std::size_t(y) * width + std::size_t(x)] = index;
        ++x;
    };
    auto has = [&](std::size_t count) { return stream.size() - at >= count; };
    for (;;) {
        if (y >= height)
            return result;
        if (!has(2)) {
            result.cutShort = true;
            return result;
        }
        const unsigned first = stream[at], second = stream[at + 1];
        at += 2;
        if (first > 0) {
            for (unsigned i = 0; i < first; ++i)
                paint(!fourBits ? std::uint8_t(second) : std::uint8_t(i % 2 == 0 ? second >> 4 : second & 15));
        } else if (second == 0) {
            x = 0;
            ++y;
        } else if (second == 1) {
            return result;
        } else if (second == 2) {
            if (!has(2)) {
                result.cutShort = true;
                return result;
            }
            x += stream[at];
            y += stream[at + 1];
            at += 2;
        } else {
            const std::size_t bytes = fourBits ? (second + 1) / 2 : second;
            const std::size_t padded = bytes + bytes % 2;
            for (unsigned i = 0; i < second; ++i) {
                const std::size_t byte = fourBits ? i / 2 : i;
                if (!has(byte + 1)) {
                    result.cutShort = true;
                    return result;
                }
                const unsigned value = stream[at + byte];
                paint(!fourBits ? std::uint8_t(value) : std::uint8_t(i % 2 == 0 ? value >> 4 : value & 15));
            }
            if (!has(padded)) {
                result.cutShort = true;
                return result;
            }
            at += padded;
        }
    }
}
