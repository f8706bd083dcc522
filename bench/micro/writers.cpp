// The writers whole, into the null device so that no file system takes part:
// the C text formatting above all, and the raw words and index stream beside
// it. Bytes per second are those of the output the writer produces.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "BenchPictures.h"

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
    runWriter(state, [&picture](const char* path) { return picture.saveCSource(path, "picture"); });
}

void rawWords(benchmark::State& state)
{
    const Picture picture = noisePicture(2048, 1024, 24);
    runWriter(state, [&picture](const char* path) { return picture.saveGp32(path); });
}

void indexStreamRunLength(benchmark::State& state)
{
    const Picture picture = noisePicture(2048, 1024, 8);
    runWriter(state, [&picture](const char* path) { return picture.saveIndexed(path, true); });
}

}  // namespace

// 2048 pixels wide fills every line; 2047 leaves a partial line in each row.
BENCHMARK(cSourceText)->ArgName("width")->Arg(2048)->Arg(2047);
BENCHMARK(rawWords);
BENCHMARK(indexStreamRunLength);
