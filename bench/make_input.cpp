// Writes the large, deterministic pictures that the benchmarks convert:
//   make_bench_input KIND WIDTH HEIGHT OUTPUT.bmp
// KIND is one of
//   24      24-bit noise
//   32      32-bit noise, alpha bytes spread over 0-255 (both sides of 128)
//   8noise  8-bit, every index drawn at random (worst case for run-length)
//   8runs   8-bit, runs of 16 to 1024 equal indices (the run-length path)
//   24pal200  24-bit, every pixel drawn at random from 200 colours that are
//           200 different GP32 colours (the palette -8 builds)
//   png24   an RGB PNG of smooth gradients with 3 bits of noise in each
//           channel, as a photograph compresses (built with libspng only)
//   png8    an 8-bit palette PNG of the 8runs indices, as flat art compresses
// The header and palette come from the test suite's BitmapBuilder; the rows
// are generated and written a block at a time, so that a 192 MiB picture
// costs a fraction of a second and little memory. A PNG is encoded row by
// row with libspng's default compression.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/BitmapBuilder.h"

#if defined(GP32CONV_HAVE_PNG)
#include <spng.h>
#endif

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
    std::fprintf(stderr, "usage: make_bench_input 24|32|8noise|8runs|24pal200|png24|png8 WIDTH HEIGHT OUTPUT\n");
    return 2;
}

#if defined(GP32CONV_HAVE_PNG)

// One row of the photograph-like picture: gradients across and down, and
// the low 3 bits of each channel drawn at random.
void gradientRow(Noise& noise, std::uint8_t* row, std::size_t width, std::size_t y, std::size_t height)
{
    for (std::size_t x = 0; x < width; ++x) {
        const std::uint64_t draw = noise.next();
        row[3 * x] = static_cast<std::uint8_t>(x * 224 / width + (draw & 7));
        row[3 * x + 1] = static_cast<std::uint8_t>(y * 224 / height + ((draw >> 3) & 7));
        row[3 * x + 2] = static_cast<std::uint8_t>((x + y) * 224 / (width + height) + ((draw >> 6) & 7));
    }
}

int writePng(const std::string& kind, std::int32_t width, std::int32_t height, const char* path)
{
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        std::perror(path);
        return 1;
    }
    Noise noise(0x706E6762656E6368ull ^ std::uint64_t(width) * 65536 ^ std::uint64_t(height));
    Runs runs(noise);
    const bool palette = kind == "png8";
    spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_png_file(context, out);
    spng_ihdr header{};
    header.width = std::uint32_t(width);
    header.height = std::uint32_t(height);
    header.bit_depth = 8;
    header.color_type = palette ? SPNG_COLOR_TYPE_INDEXED : SPNG_COLOR_TYPE_TRUECOLOR;
    int error = spng_set_ihdr(context, &header);
    if (palette && error == 0) {
        spng_plte plte{};
        plte.n_entries = 256;
        for (spng_plte_entry& entry : plte.entries) {
            const std::uint64_t draw = noise.next();
            entry.red = std::uint8_t(draw);
            entry.green = std::uint8_t(draw >> 8);
            entry.blue = std::uint8_t(draw >> 16);
        }
        error = spng_set_plte(context, &plte);
    }
    if (error == 0)
        error = spng_encode_image(context, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    const std::size_t rowBytes = std::size_t(width) * (palette ? 1 : 3);
    std::vector<std::uint8_t> row(rowBytes);
    for (std::int32_t y = 0; error == 0 && y < height; ++y) {
        if (palette)
            runs.fill(row.data(), rowBytes);
        else
            gradientRow(noise, row.data(), std::size_t(width), std::size_t(y), std::size_t(height));
        error = spng_encode_row(context, row.data(), rowBytes);
    }
    spng_ctx_free(context);
    if (std::fclose(out) != 0 || error != SPNG_EOI) {
        std::fprintf(stderr, "make_bench_input: could not write %s: %s\n", path, spng_strerror(error));
        return 1;
    }
    return 0;
}

#else

int writePng(const std::string& /*kind*/, std::int32_t /*width*/, std::int32_t /*height*/, const char* /*path*/)
{
    std::fprintf(stderr, "make_bench_input: built without libspng, no PNG\n");
    return 2;
}

#endif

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
    if (kind == "png24" || kind == "png8")
        return writePng(kind, width, height, argv[4]);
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
