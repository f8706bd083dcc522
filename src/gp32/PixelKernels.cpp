// The 24-bit colour conversion loop. The baseline x86-64 instruction set has
// no byte shuffle, so there the compiler leaves this loop scalar, three byte
// loads per pixel. Built also for x86-64-v2 (SSSE3) and v3 (AVX2), with the
// copy picked at the first call, it runs about three times as fast. Other
// compilers and platforms get the plain loop. (The 32-bit loop vectorises on
// the baseline already and stays inline in PixelEncoder.)
#include "gp32/PixelKernels.h"

#include "gp32/VectorClones.h"

namespace {

template <typename Encoding>
GP32_ALWAYS_INLINE void bgrLoop(const std::uint8_t* __restrict pixels, std::uint16_t* __restrict words,
                                std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        words[i] = Encoding::encode(pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2], 255);
}

}  // namespace

GP32_VECTOR_KERNEL(void, encodeBgrRun,
                   (Gp32Encoding, const std::uint8_t* pixels, std::uint16_t* words, std::size_t count),
                   (Gp32Encoding{}, pixels, words, count), bgrLoop<Gp32Encoding>(pixels, words, count);)

GP32_VECTOR_KERNEL(void, encodeBgrRun,
                   (Rgb565Encoding, const std::uint8_t* pixels, std::uint16_t* words, std::size_t count),
                   (Rgb565Encoding{}, pixels, words, count), bgrLoop<Rgb565Encoding>(pixels, words, count);)
