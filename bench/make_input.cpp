// Writes the large, deterministic pictures that the benchmarks convert:
//   make_bench_input KIND WIDTH HEIGHT OUTPUT.bmp
// KIND is one of
//   24      24-bit noise
//   32      32-bit noise, alpha bytes spread over 0-255 (both sides of 128)
//   8noise  8-bit, every index drawn at random (worst case for run-length)
//   8runs   8-bit, runs of 16 to 1024 equal indices (the run-length path)
//   24pal200  24-bit, every pixel drawn at random from 200 colours that are
//           200 different GP32 colours (the palette -8 builds)
// The header and palette come from the test suite's BitmapBuilder; the rows
// are generated and written a block at a time, so that a 192 MiB picture
// costs a fraction of a second and little memory.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/BitmapBuilder.h"

namespace {

// splitmix64: fast, and the same bytes on every machine for the same seed.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    void fill(std::uint8_t* bytes, std::size_t size)
    {
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            const std::uint64_t word = next();
            std::memcpy(bytes + i, &word, 8);
        }
        if (i < size) {
            const std::uint64_t word = next();
            std::memcpy(bytes + i, &word, size - i);
        }
    }

private:
    std::uint64_t state_;
};

// Runs of equal indices that go on across row ends, as a map or a flat
// background would.
class Runs {
public:
    explicit Runs(Noise& noise) : noise_(noise) {}
    void fill(std::uint8_t* bytes, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i) {
            if (left_ == 0) {
                const std::uint64_t draw = noise_.next();
                value_ = static_cast<std::uint8_t>(draw);
                left_ = 16 + static_cast<std::size_t>((draw >> 8) % 1009);
            }
            bytes[i] = value_;
            --left_;
        }
    }

private:
    Noise& noise_;
    std::uint8_t value_ = 0;
    std::size_t left_ = 0;
};

// Pixels of a few colours, in no order: the worst case for the run-length
// encoder, and a new palette lookup at every pixel.
class FewColours {
public:
    static constexpr unsigned count = 200;

    explicit FewColours(std::uint64_t seed) : noise_(seed)
    {
        // 7919 is odd, so colour k * 7919 modulo 2^15 differs for every k;
        // the low three bits of each channel are noise that the GP32 drops.
        for (unsigned k = 0; k < count; ++k) {
            const unsigned colour = k * 7919u % 32768u;
            const std::uint64_t low = noise_.next();
            colours_[3 * k] = static_cast<std::uint8_t>((colour & 31u) << 3 | (low & 7u));
            colours_[3 * k + 1] = static_cast<std::uint8_t>((colour >> 5 & 31u) << 3 | (low >> 3 & 7u));
            colours_[3 * k + 2] = static_cast<std::uint8_t>((colour >> 10 & 31u) << 3 | (low >> 6 & 7u));
        }
    }
    void fill(std::uint8_t* bytes, std::size_t pixels)
    {
        for (std::size_t i = 0; i < pixels;) {
            std::uint64_t draw = noise_.next();
            for (int part = 0; part < 4 && i < pixels; ++part, ++i, draw >>= 16) {
                const unsigned k = static_cast<unsigned>(draw & 0xFFFF) % count;
                std::memcpy(bytes + 3 * i, colours_ + 3 * k, 3);
            }
        }
    }

private:
    Noise noise_;  // its own, so that the other kinds' pictures stay as they were
    std::uint8_t colours_[3 * count];
};

int usage()
{
    std::fprintf(stderr, "usage: make_bench_input 24|32|8noise|8runs|24pal200 WIDTH HEIGHT OUTPUT.bmp\n");
    return 2;
}

bool parseSize(const char* text, std::int32_t& value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || parsed < 0 || parsed > 65535)
        return false;
    value = static_cast<std::int32_t>(parsed);
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 5)
        return usage();
    const std::string kind = argv[1];
    std::int32_t width = 0, height = 0;
    if (!parseSize(argv[2], width) || !parseSize(argv[3], height))
        return usage();
    const std::uint16_t depth = kind == "24" || kind == "24pal200" ? 24 : kind == "32" ? 32 : 8;
    if (depth == 8 && kind != "8noise" && kind != "8runs")
        return usage();

    Noise noise(0x6770333263766E31ull ^ (std::uint64_t(depth) << 32) ^ std::uint64_t(width) * 65536 ^
                std::uint64_t(height));
    Runs runs(noise);
    FewColours fewColours(0x3230306C6F6373ull ^ std::uint64_t(width) * 65536 ^ std::uint64_t(height));

    BitmapBuilder bmp;
    bmp.size(width, height, depth);
    if (depth == 8) {
        bmp.palette.resize(256 * 4);
        noise.fill(bmp.palette.data(), bmp.palette.size());
        for (std::size_t i = 3; i < bmp.palette.size(); i += 4)
            bmp.palette[i] = 0;
    }
    const std::vector<std::uint8_t> header = bmp.build();  // no pixels: header and palette only

    std::FILE* out = std::fopen(argv[4], "wb");
    if (out == nullptr) {
        std::perror(argv[4]);
        return 1;
    }
    const std::size_t rowBytes = std::size_t(width) * (depth / 8u);
    const std::size_t storedRow = bmp.storedRowBytes();
    const std::size_t rowsPerBlock = storedRow == 0 ? 1 : std::max<std::size_t>(1, (std::size_t{4} << 20) / storedRow);
    std::vector<std::uint8_t> block(rowsPerBlock * storedRow, 0);
    bool ok = std::fwrite(header.data(), 1, header.size(), out) == header.size();
    for (std::int32_t row = 0; ok && row < height;) {
        const std::size_t rows = std::min<std::size_t>(rowsPerBlock, std::size_t(height - row));
        for (std::size_t r = 0; r < rows; ++r) {
            std::uint8_t* line = block.data() + r * storedRow;
            if (kind == "8runs")
                runs.fill(line, rowBytes);
            else if (kind == "24pal200")
                fewColours.fill(line, std::size_t(width));
            else
                noise.fill(line, rowBytes);
        }
        ok = std::fwrite(block.data(), 1, rows * storedRow, out) == rows * storedRow;
        row += static_cast<std::int32_t>(rows);
    }
    if (std::fclose(out) != 0 || !ok) {
        std::fprintf(stderr, "make_bench_input: could not write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
