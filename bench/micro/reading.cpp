// loadBitmap of a whole file into a fresh picture, as a run does it: the
// allocation, the first touch of the new buffer and the copy from the file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchPictures.h"
#include "support/BitmapBuilder.h"

namespace {

// The reader announces every picture; the announcements would bury the report.
class QuietStdout {
public:
    QuietStdout() : saved_(dup(STDOUT_FILENO))
    {
        std::fflush(stdout);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        close(devNull);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }

private:
    int saved_;
};

void loadWholeFile(benchmark::State& state)
{
    const auto width = static_cast<std::int32_t>(state.range(0));
    const auto bitsPerPixel = static_cast<std::int32_t>(state.range(1));
    const std::int32_t height = 2048;
    BitmapBuilder bmp;
    bmp.size(width, height, static_cast<std::uint16_t>(bitsPerPixel));
    bmp.pixels.resize(std::size_t(width) * std::size_t(height) * std::size_t(bitsPerPixel / 8));
    fillWithNoise(bmp.pixels.data(), bmp.pixels.size(), 3);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("gp32conv-bench-read-" + std::to_string(getpid()) + ".bmp")).string();
    writeBytes(path, bmp.build());
    {
        QuietStdout quiet;
        for (auto _ : state) {
            Picture picture;
            benchmark::DoNotOptimize(picture.loadBitmap(path.c_str()));
            benchmark::DoNotOptimize(picture.pixels.data());
        }
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bmp.pixels.size()));
}

}  // namespace

// Width 2048 rows have no fill bytes (one read); 2047 at 24 bits has one per row.
BENCHMARK(loadWholeFile)->ArgNames({"width", "depth"})->Args({2048, 24})->Args({2047, 24})->Args({2048, 8})->Args({2048, 32});
