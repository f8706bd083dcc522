// Writes the large, deterministic pictures that the benchmarks convert:
//   make_bench_input KIND WIDTH HEIGHT OUTPUT.bmp
// KIND is one of
//   24      24-bit noise
//   32      32-bit noise, alpha bytes spread over 0-255 (both sides of 128)
//   8noise  8-bit, every index drawn at random (worst case for run-length)
//   8runs   8-bit, runs of 16 to 1024 equal indices (the run-length path)
//   24pal200  24-bit, every pixel drawn at random from 200 colours that are
//           200 different GP32 colours (the palette -8 builds)
//   screen  24-bit flat art, as a game screen is drawn: a sky of bands over
//           ground of 16 x 16 tiles of a few colours, from eight designs
//   png24   an RGB PNG of smooth gradients with 3 bits of noise in each
//           channel, as a photograph compresses (the PNG kinds are built
//           with libspng only)
//   png8    an 8-bit palette PNG of the 8runs indices, as flat art compresses
//   pngscreen  the screen picture as an RGB PNG
//   pngsprite  an RGBA PNG of a figure of a few colours on a transparent
//           ground; its colours and shape follow from the file's name, so
//           that each sprite of a folder differs
//   png48   an RGB PNG at 16 bits a sample of smooth gradients, as
//           ImageMagick writes a gradient
//   png48high  the same picture at 8 bits: the high byte of each sample
// The header and palette come from the test suite's BitmapBuilder; the rows
// are generated and written a block at a time, so that a 192 MiB picture
// costs a fraction of a second and little memory. A PNG is encoded row by
// row with libspng's default compression and filter choice.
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
    std::fprintf(stderr, "usage: make_bench_input 24|32|8noise|8runs|24pal200|screen|png24|png8|pngscreen|pngsprite|"
                         "png48|png48high WIDTH HEIGHT OUTPUT\n");
    return 2;
}

// The flat art of a game screen, the same pixels for the bitmap and the PNG.
class Screen {
public:
    explicit Screen(std::size_t width, std::size_t height) : width_(width), skyRows_(height * 2 / 5)
    {
        Noise noise(0x73637265656E3332ull);
        for (std::uint8_t* design : designs_) {
            // Four colours a design: mortar, base, and two shades of it.
            std::uint8_t colours[4][3];
            const std::uint64_t draw = noise.next();
            for (int c = 0; c < 3; ++c) {
                const unsigned base = 64 + static_cast<unsigned>(draw >> (8 * c) & 127);
                colours[0][c] = static_cast<std::uint8_t>(base / 3);
                colours[1][c] = static_cast<std::uint8_t>(base);
                colours[2][c] = static_cast<std::uint8_t>(base + 40);
                colours[3][c] = static_cast<std::uint8_t>(base - 30);
            }
            for (std::size_t y = 0; y < tileSide; ++y)
                for (std::size_t x = 0; x < tileSide; ++x) {
                    const bool mortar = y % 8 == 0 || (x + (y / 8 % 2) * 8) % tileSide == 0;
                    const std::uint64_t speck = noise.next() % 16;
                    const int colour = mortar ? 0 : speck == 0 ? 2 : speck == 1 ? 3 : 1;
                    std::memcpy(design + 3 * (y * tileSide + x), colours[colour], 3);
                }
        }
    }
    // Row y from the top, as blue, green, red.
    void row(std::size_t y, std::uint8_t* bgr) const
    {
        if (y < skyRows_) {
            const std::uint8_t band = static_cast<std::uint8_t>(y / 8 * 6);
            const std::uint8_t sky[3] = {static_cast<std::uint8_t>(255 - band / 4), static_cast<std::uint8_t>(160 + band / 2),
                                         static_cast<std::uint8_t>(90 + band)};
            for (std::size_t x = 0; x < width_; ++x)
                std::memcpy(bgr + 3 * x, sky, 3);
            return;
        }
        const std::size_t tileY = (y - skyRows_) / tileSide;
        for (std::size_t x = 0; x < width_; ++x) {
            const std::size_t tileX = x / tileSide;
            const std::uint8_t* design = designs_[(tileX * 7 + tileY * 13 + tileX * tileY) % designCount];
            std::memcpy(bgr + 3 * x, design + 3 * ((y - skyRows_) % tileSide * tileSide + x % tileSide), 3);
        }
    }

private:
    static constexpr std::size_t tileSide = 16;
    static constexpr std::size_t designCount = 8;
    std::size_t width_;
    std::size_t skyRows_;
    std::uint8_t designs_[designCount][3 * tileSide * tileSide];
};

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

// One row of the 16-bit gradients, big-endian samples; `highOnly` keeps the
// high byte of each.
void wideGradientRow(std::uint8_t* row, std::size_t width, std::size_t y, std::size_t height, bool highOnly)
{
    for (std::size_t x = 0; x < width; ++x) {
        const std::uint64_t samples[3] = {std::uint64_t(x) * 65535 / (width > 1 ? width - 1 : 1),
                                          std::uint64_t(y) * 65535 / (height > 1 ? height - 1 : 1),
                                          std::uint64_t(x + y) * 40000 / (width + height) + 9000};
        for (int c = 0; c < 3; ++c) {
            if (highOnly) {
                row[3 * x + c] = static_cast<std::uint8_t>(samples[c] >> 8);
            } else {
                row[6 * x + 2 * c] = static_cast<std::uint8_t>(samples[c] >> 8);
                row[6 * x + 2 * c + 1] = static_cast<std::uint8_t>(samples[c]);
            }
        }
    }
}

// A figure on a transparent ground, drawn from `seed`: a body (an ellipse)
// with a dark outline, and two eyes.
class Sprite {
public:
    Sprite(std::uint64_t seed, std::size_t width, std::size_t height) : width_(width), height_(height)
    {
        Noise noise(seed);
        const std::uint64_t draw = noise.next();
        for (int c = 0; c < 3; ++c) {
            body_[c] = static_cast<std::uint8_t>(96 + (draw >> (8 * c) & 127));
            outline_[c] = static_cast<std::uint8_t>(body_[c] / 4);
        }
        radiusX_ = 0.30 + 0.15 * double(draw >> 32 & 255) / 255.0;
        radiusY_ = 0.30 + 0.15 * double(draw >> 40 & 255) / 255.0;
    }
    // Row y from the top, as red, green, blue, alpha.
    void row(std::size_t y, std::uint8_t* rgba) const
    {
        for (std::size_t x = 0; x < width_; ++x) {
            const double dx = (double(x) + 0.5) / double(width_) - 0.5;
            const double dy = (double(y) + 0.5) / double(height_) - 0.5;
            const double inside = dx * dx / (radiusX_ * radiusX_) + dy * dy / (radiusY_ * radiusY_);
            const bool eye = dy > -0.2 && dy < -0.08 && ((dx > -0.18 && dx < -0.08) || (dx > 0.08 && dx < 0.18));
            static const std::uint8_t clear[4] = {0, 0, 0, 0};
            static const std::uint8_t white[4] = {255, 255, 255, 255};
            const std::uint8_t body[4] = {body_[0], body_[1], body_[2], 255};
            const std::uint8_t outline[4] = {outline_[0], outline_[1], outline_[2], 255};
            const std::uint8_t* colour = inside > 1.0 ? clear : inside > 0.75 ? outline : eye ? white : body;
            std::memcpy(rgba + 4 * x, colour, 4);
        }
    }

private:
    std::size_t width_;
    std::size_t height_;
    std::uint8_t body_[3];
    std::uint8_t outline_[3];
    double radiusX_;
    double radiusY_;
};

// FNV-1a: a sprite's seed from its file's name.
std::uint64_t nameSeed(const char* name)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (; *name != '\0'; ++name)
        hash = (hash ^ static_cast<unsigned char>(*name)) * 0x100000001B3ull;
    return hash;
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
    const bool wide = kind == "png48";
    const bool sprite = kind == "pngsprite";
    const Screen screen{std::size_t(width), std::size_t(height)};
    const Sprite figure{nameSeed(path), std::size_t(width), std::size_t(height)};
    spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_png_file(context, out);
    spng_ihdr header{};
    header.width = std::uint32_t(width);
    header.height = std::uint32_t(height);
    header.bit_depth = wide ? 16 : 8;
    header.color_type = palette ? SPNG_COLOR_TYPE_INDEXED
                        : sprite ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA
                                 : SPNG_COLOR_TYPE_TRUECOLOR;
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
    // SPNG_FMT_PNG: rows in the file's own layout, 16-bit samples high byte first.
    if (error == 0)
        error = spng_encode_image(context, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    const std::size_t pixelBytes = palette ? 1 : sprite ? 4 : wide ? 6 : 3;
    const std::size_t rowBytes = std::size_t(width) * pixelBytes;
    std::vector<std::uint8_t> row(rowBytes);
    for (std::int32_t y = 0; error == 0 && y < height; ++y) {
        if (palette) {
            runs.fill(row.data(), rowBytes);
        } else if (kind == "pngscreen") {
            screen.row(std::size_t(y), row.data());
            for (std::size_t x = 0; x < std::size_t(width); ++x)
                std::swap(row[3 * x], row[3 * x + 2]);
        } else if (sprite) {
            figure.row(std::size_t(y), row.data());
        } else if (wide || kind == "png48high") {
            wideGradientRow(row.data(), std::size_t(width), std::size_t(y), std::size_t(height), !wide);
        } else {
            gradientRow(noise, row.data(), std::size_t(width), std::size_t(y), std::size_t(height));
        }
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
    if (kind == "png24" || kind == "png8" || kind == "pngscreen" || kind == "pngsprite" || kind == "png48" ||
        kind == "png48high")
        return writePng(kind, width, height, argv[4]);
    const std::uint16_t depth = kind == "24" || kind == "24pal200" || kind == "screen" ? 24 : kind == "32" ? 32 : 8;
    if (depth == 8 && kind != "8noise" && kind != "8runs")
        return usage();

    Noise noise(0x6770333263766E31ull ^ (std::uint64_t(depth) << 32) ^ std::uint64_t(width) * 65536 ^
                std::uint64_t(height));
    Runs runs(noise);
    FewColours fewColours(0x3230306C6F6373ull ^ std::uint64_t(width) * 65536 ^ std::uint64_t(height));
    const Screen screen{std::size_t(width), std::size_t(height)};

    BitmapBuilder bmp;
    bmp.size(width, height, depth);
    if (depth == 8) {
        bmp.palette.resize(256 * 4);
        noise.fill(bmp.palette.data(), bmp.palette.size());
        for (std::size_t i = 3; i < bmp.palette.size(); i += 4)
            bmp.palette[i] = 0;
    }
    std::vector<std::uint8_t> header = bmp.build();  // no pixels: header and palette only
    // The file's size in its header, which ImageMagick insists on (the
    // largest picture here, 768 MiB, fits its 32 bits).
    const std::uint64_t fileBytes = header.size() + std::uint64_t(bmp.storedRowBytes()) * std::uint64_t(height);
    if (fileBytes <= 0xFFFFFFFFu)
        BitmapBuilder::put32(header, 2, std::uint32_t(fileBytes));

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
            else if (kind == "screen")
                screen.row(std::size_t(height - 1 - (row + std::int32_t(r))), line);  // bottom row first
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
