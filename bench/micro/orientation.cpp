// Handing out every row of 8-, 24- and 32-bit pictures through the
// orientations that cost something: rows kept as they lie cost nothing, a
// mirror copies them reversed, and a quarter turn gathers them from columns.
// Bytes counted as the picture's.
#include <benchmark/benchmark.h>

#include "BenchPictures.h"
#include "picture/PictureView.h"

namespace {

template <typename Change>
void handOutRows(benchmark::State& state, Change change)
{
    const auto bitsPerPixel = static_cast<std::int32_t>(state.range(0));
    Picture picture = noisePicture(2048, 1536, bitsPerPixel);
    change(picture);
    for (auto _ : state) {
        PictureView view(picture);
        for (RowBlock block; !view.next(block) && block.count > 0;)
            benchmark::DoNotOptimize(block.first[static_cast<std::ptrdiff_t>(block.count - 1) * block.stride]);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(picture.pixels.size()));
}

void reversedRows(benchmark::State& state)
{
    handOutRows(state, [](Picture& picture) { picture.flipY(); });
}

void mirroredRows(benchmark::State& state)
{
    handOutRows(state, [](Picture& picture) { picture.flipX(); });
}

void turnedLeft(benchmark::State& state)
{
    handOutRows(state, [](Picture& picture) { picture.rotateLeft(); });
}

void turnedRight(benchmark::State& state)
{
    handOutRows(state, [](Picture& picture) { picture.rotateRight(); });
}

}  // namespace

BENCHMARK(reversedRows)->ArgName("depth")->Arg(8)->Arg(24)->Arg(32);
BENCHMARK(mirroredRows)->ArgName("depth")->Arg(8)->Arg(24)->Arg(32);
BENCHMARK(turnedLeft)->ArgName("depth")->Arg(8)->Arg(24)->Arg(32);
BENCHMARK(turnedRight)->ArgName("depth")->Arg(8)->Arg(24)->Arg(32);
