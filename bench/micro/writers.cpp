// The writers whole, into the null device so that no file system takes part:
// the C text formatting above all, and the raw words and index stream beside
// it. Bytes per second are those of the output the writer produces.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "BenchPictures.h"
#include "gp32/CSourceText.h"
#include "gp32/CSourceWriter.h"
#include "gp32/IndexedWriter.h"
#include "gp32/RawWriter.h"
#include "picture/PictureView.h"

namespace {

constexpr const char* nullDevice = "/dev/null";

// The size of what `write` produces, written once to a real file.
template <typename Write>
std::int64_t outputBytes(Write write)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("gp32conv-bench-out-" + std::to_string(getpid()));
    write(path.string().c_str());
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
    return size;
}

template <typename Write>
void runWriter(benchmark::State& state, Write write)
{
    const std::int64_t bytes = outputBytes(write);
    for (auto _ : state)
        benchmark::DoNotOptimize(write(nullDevice));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes);
}

void cSourceText(benchmark::State& state)
{
    const Picture picture = noisePicture(static_cast<std::int32_t>(state.range(0)), 1024, 24);
    runWriter(state, [&picture](const char* path) { PictureView view(picture);
        return saveCSource(path, "picture", view); });
}

// The hexadecimal text alone, values of noise in blocks the size the writer
// uses, into a block that stays in the cache.
void cSourceValueText(benchmark::State& state)
{
    constexpr std::size_t valueCount = std::size_t{1} << 20;
    constexpr std::size_t blockValues = 1024;
    std::vector<Rgb565> values(valueCount);
    fillWithNoise(reinterpret_cast<std::uint8_t*>(values.data()), valueCount * sizeof(Rgb565), 11);
    std::vector<std::uint8_t> text(cSourceTextBytes(blockValues));
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (std::size_t first = 0; first < valueCount; first += blockValues) {
            bytes += putValueLines(text.data(), values.data() + first, blockValues);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

void rawWords(benchmark::State& state)
{
    const Picture picture = noisePicture(2048, 1024, 24);
    runWriter(state, [&picture](const char* path) { PictureView view(picture);
        return saveGp32(path, view); });
}

void indexStreamRunLength(benchmark::State& state)
{
    const Picture picture = noisePicture(2048, 1024, 8);
    runWriter(state, [&picture](const char* path) { PictureView view(picture);
        return saveIndexed(path, true, view); });
}

}  // namespace

// 2048 pixels wide fills every line; 2047 leaves a partial line in each row.
BENCHMARK(cSourceText)->ArgName("width")->Arg(2048)->Arg(2047);
BENCHMARK(cSourceValueText);
BENCHMARK(rawWords);
BENCHMARK(indexStreamRunLength);
