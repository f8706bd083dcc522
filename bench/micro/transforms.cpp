// The four transforms on 8-, 24- and 32-bit pictures, bytes counted as the
// buffer's. A rotation swaps the dimensions, so its iterations alternate
// between the two shapes of the same picture.
#include <benchmark/benchmark.h>

#include "BenchPictures.h"

namespace {

template <typename Transform>
void transformPicture(benchmark::State& state, Transform transform)
{
    const auto bitsPerPixel = static_cast<std::int32_t>(state.range(0));
    Picture picture = noisePicture(2048, 1536, bitsPerPixel);
    for (auto _ : state) {
        transform(picture);
        benchmark::DoNotOptimize(picture.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(picture.pixels.size()));
}

void flipY(benchmark::State& state)
{
    transformPicture(state, [](Picture& picture) { picture.flipY(); });
}

void flipX(benchmark::State& state)
{
    transformPicture(state, [](Picture& picture) { picture.flipX(); });
}

// A rotation allocates its new buffer each time, as a run does: the first
// touch of that memory is part of the cost.
void rotateLeft(benchmark::State& state)
{
    transformPicture(state, [](Picture& picture) { benchmark::DoNotOptimize(picture.rotateLeft()); });
}

void rotateRight(benchmark::State& state)
{
    transformPicture(state, [](Picture& picture) { benchmark::DoNotOptimize(picture.rotateRight()); });
}

}  // namespace

BENCHMARK(flipY)->ArgName("depth")->Arg(8)->Arg(24)->Arg(32);
BENCHMARK(flipX)->ArgName("depth")->Arg(8)->Arg(24)->Arg(32);
BENCHMARK(rotateLeft)->ArgName("depth")->Arg(8)->Arg(24)->Arg(32);
BENCHMARK(rotateRight)->ArgName("depth")->Arg(8)->Arg(24)->Arg(32);
