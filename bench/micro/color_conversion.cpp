// Colour conversion of a whole picture into an output-sized block, as the raw
// and C source writers drive it, without the file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "BenchPictures.h"
#include "gp32/OutputFile.h"
#include "gp32/PixelEncoder.h"

namespace {

template <typename Encoding>
void convertPicture(benchmark::State& state)
{
    const auto bitsPerPixel = static_cast<std::int32_t>(state.range(0));
    const Picture picture = noisePicture(2048, 2048, bitsPerPixel);
    const PixelEncoder<Encoding> encoder(picture.format());
    const std::size_t pixelBytes = std::size_t(picture.bytesPerPixel);
    std::vector<std::uint8_t> block(OutputFile::bufferBytes);
    constexpr std::size_t chunkPixels = OutputFile::bufferBytes / 2;
    const std::size_t total = picture.pixelCount();
    for (auto _ : state) {
        for (std::size_t first = 0; first < total; first += chunkPixels) {
            const std::size_t count = std::min(chunkPixels, total - first);
            std::uint8_t* bytes = block.data();
            encoder.encode(picture.pixels.data() + first * pixelBytes, count, [bytes](std::size_t i, std::uint16_t word) {
                bytes[2 * i] = static_cast<std::uint8_t>(word);
                bytes[2 * i + 1] = static_cast<std::uint8_t>(word >> 8);
            });
            benchmark::DoNotOptimize(block.data());
            benchmark::ClobberMemory();
        }
    }
    // Counted on the input side, so that the depths compare as reading speeds.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(picture.pixels.size()));
}

}  // namespace

BENCHMARK_TEMPLATE(convertPicture, Gp32Encoding)->Name("Gp32Color/depth")->Arg(8)->Arg(24)->Arg(32);
BENCHMARK_TEMPLATE(convertPicture, Rgb565Encoding)->Name("Rgb565/depth")->Arg(8)->Arg(24)->Arg(32);
