// The run-length encoder on noise (nearly all literal packets) and on long
// runs of equal indices, into a buffer the size of the output file's.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchPictures.h"
#include "gp32/OutputFile.h"
#include "gp32/RunLengthEncoder.h"

namespace {

// The encoder's sink, as OutputFile offers it, minus the file: a full buffer
// is simply started again.
class MemorySink {
public:
    std::uint8_t* room(std::size_t bytes)
    {
        if (buffer_.size() - used_ < bytes)
            used_ = 0;
        return buffer_.data() + used_;
    }
    void commit(std::size_t bytes) { used_ += bytes; }

private:
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(OutputFile::bufferBytes);
    std::size_t used_ = 0;
};

std::vector<std::uint8_t> runsOfEqualBytes(std::size_t size)
{
    std::vector<std::uint8_t> noise(size / 16 + 16);
    fillWithNoise(noise.data(), noise.size(), 11);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size);
    for (std::size_t i = 0; bytes.size() < size; i += 2) {
        const std::size_t length = 16 + std::size_t(noise[i + 1]) * 4;  // 16 to 1036
        bytes.insert(bytes.end(), std::min(length, size - bytes.size()), noise[i]);
    }
    return bytes;
}

void encodeBytes(benchmark::State& state, const std::vector<std::uint8_t>& bytes)
{
    MemorySink sink;
    for (auto _ : state) {
        runlength::StreamEncoder<MemorySink> encoder(sink);
        encoder.add(bytes.data(), bytes.size());
        encoder.finish();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

constexpr std::size_t indexBytes = std::size_t{4} << 20;  // a 2048 x 2048 picture

void runLengthOnNoise(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes(indexBytes);
    fillWithNoise(bytes.data(), bytes.size(), 5);
    encodeBytes(state, bytes);
}

void runLengthOnRuns(benchmark::State& state)
{
    encodeBytes(state, runsOfEqualBytes(indexBytes));
}

}  // namespace

BENCHMARK(runLengthOnNoise);
BENCHMARK(runLengthOnRuns);
