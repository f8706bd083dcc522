// The two layouts of pixels the colour reducer reads: 3 bytes a pixel (blue,
// green, red, opaque, as 24-bit rows are stored) or 4 (blue, green, red,
// alpha, as 32-bit rows and PixelColor are); other depths are decoded into
// the second first (ColorDecoder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

// A pixel as the word blue | green << 8 | red << 16 | alpha << 24.
template <int pixelBytes>
inline std::uint32_t pixelWord(const std::uint8_t* pixel)
{
    static_assert(pixelBytes == 3 || pixelBytes == 4, "3 or 4 bytes a pixel");
    std::uint32_t alpha = 255u;
    if constexpr (pixelBytes == 4)
        alpha = pixel[3];
    return std::uint32_t{pixel[0]} | std::uint32_t{pixel[1]} << 8 | std::uint32_t{pixel[2]} << 16 | alpha << 24;
}

// The words of `count` pixels of `pixelBytes` bytes (3 or 4), a block that
// fits the first-level cache: simpler loops than one word a pixel where
// the machine is little-endian, one 4-byte load a pixel, and for 4-byte
// pixels one copy.
template <int pixelBytes>
inline void pixelWords(const std::uint8_t* pixels, std::size_t count, std::uint32_t* words)
{
#if (defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) || defined(_MSC_VER)
    if constexpr (pixelBytes == 4) {
        std::memcpy(words, pixels, 4 * count);
    } else {
        std::size_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
        // Four pixels from one 16-byte load, each moved down to its own
        // 32-bit lane by whole-byte shifts of the register; the load reads
        // 4 bytes past the fourth pixel, so the last few go the slow way.
        const __m128i colour = _mm_set1_epi32(0x00FFFFFF), opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        for (; 3 * i + 16 <= 3 * count; i += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 3 * i));
            const __m128i first = _mm_unpacklo_epi32(v, _mm_srli_si128(v, 3));
            const __m128i second = _mm_unpacklo_epi32(_mm_srli_si128(v, 6), _mm_srli_si128(v, 9));
            const __m128i four = _mm_unpacklo_epi64(first, second);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(words + i), _mm_or_si128(_mm_and_si128(four, colour), opaque));
        }
#endif
        // A 4-byte load reads the next pixel's first byte, not there after
        // the last pixel: that one is read byte by byte.
        for (; i + 1 < count; ++i) {
            std::uint32_t word;
            std::memcpy(&word, pixels + 3 * i, 4);
            words[i] = word | 0xFF000000u;
        }
        for (; i < count; ++i)
            words[i] = pixelWord<pixelBytes>(pixels + 3 * i);
    }
#else
    for (std::size_t i = 0; i < count; ++i)
        words[i] = pixelWord<pixelBytes>(pixels + pixelBytes * i);
#endif
}

// Above 128 in the top byte: the pixel is opaque.
constexpr bool opaqueWord(std::uint32_t word) { return word >= 0x81000000u; }

// The cell of the word's colour (see ColorHistogram.h), and its place among
// the 512 colours of the cell.
constexpr std::uint32_t cellOfWord(std::uint32_t word)
{
    return (word >> 9 & 0x7C00u) | (word >> 6 & 0x3E0u) | (word >> 3 & 0x1Fu);
}
constexpr std::uint32_t placeInCell(std::uint32_t word)
{
    return (word >> 10 & 0x1C0u) | (word >> 5 & 0x38u) | (word & 7u);
}
