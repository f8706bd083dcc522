// A game's workflow through the three programs: gp32pal builds one palette
// from every sprite, gp32conv converts each sprite against it, gp32view
// draws each index stream back with index 0 transparent.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/BitmapBuilder.h"
#include "support/PaletteBuilderSupport.h"
#include "support/TestSupport.h"
#include "support/ViewerSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Paints two random sprites that share a colour pool, stores one as a 24-bit and one as a 32-bit
// bitmap, and takes both through palette building, conversion and viewing. The painted pixels stay
// in memory as the reference, so each output is compared with what was drawn and not with another
// program's output. Colours are compared after the cut to five bits a channel, and transparency by
// one rule for both depths. The programs run in a fixed order, since the converter and the viewer
// read the palette file that the first run writes.
struct Rgba {
    std::uint8_t red, green, blue, alpha;
};

// The GP32 colour of a pixel (the raw word without its flag bit).
unsigned gp32ColorOf(const Rgba& pixel)
{
    // Red lands in bits 11 to 15, green in 6 to 10, blue in 1 to 5, and bit 0 stays clear. Magenta
    // gives 31, 0, 31, which packs to 0xF83E.
    return unsigned(pixel.red >> 3) << 11 | unsigned(pixel.green >> 3) << 6 | unsigned(pixel.blue >> 3) << 1;
}

// Spreads a 5-bit channel over 8 bits by repeating its top three bits at the bottom, so 31 becomes
// 248 | 7 = 255 and 16 becomes 128 | 4 = 132.
unsigned widened(unsigned value)
{
    return value << 3 | value >> 2;
}

// A sprite, top row first, as it is painted.
struct Sprite {
    std::int32_t width;
    std::int32_t height;
    // Holds width * height entries row by row, so the pixel at (row, column) is at row * width +
    // column.
    std::vector<Rgba> pixels;
};

const Rgba magenta{255, 0, 255, 255};

// Colours from one pool, so that the sprites share some; some differ from
// others only in the low bits the GP32 drops. Each pixel is a pool colour,
// or the background: magenta (the key) at 24 bits, alpha of 128 or less at
// 32 bits.
Sprite drawSprite(std::mt19937& random, std::int32_t width, std::int32_t height, bool withAlpha,
                  const std::vector<Rgba>& pool)
{
    Sprite sprite{width, height, {}};
    for (std::int32_t i = 0; i < width * height; ++i) {
        if (random() % 4 == 0) {
            // A braced list is evaluated from left to right, so the four draws keep their order
            // and a seed gives the same sprite again. The alpha runs from 0 to 128.
            sprite.pixels.push_back(withAlpha ? Rgba{std::uint8_t(random()), std::uint8_t(random()),
                                                     std::uint8_t(random()), std::uint8_t(random() % 129)}
                                              : magenta);
            continue;
        }
        Rgba color = pool[random() % pool.size()];
        // The pool's reds have their low three bits clear, so this changes only bits that the cut
        // drops: 0x48 and 0x4F both give 9.
        color.red = std::uint8_t(color.red | (random() & 7));
        // Opaque alphas run from 129 to 255, starting just past the limit that transparent() uses.
        color.alpha = withAlpha ? std::uint8_t(129 + random() % 127) : 255;
        sprite.pixels.push_back(color);
    }
    return sprite;
}

Bytes bitmapOf(const Sprite& sprite, std::uint16_t depth)
{
    BitmapBuilder bmp;
    bmp.size(sprite.width, sprite.height, depth);
    // A bitmap with a positive height stores its bottom row first, so the rows are taken from last
    // to first.
    for (std::int32_t row = sprite.height - 1; row >= 0; --row)
        for (std::int32_t column = 0; column < sprite.width; ++column) {
            const Rgba& p = sprite.pixels[std::size_t(row * sprite.width + column)];
            bmp.pixels.insert(bmp.pixels.end(), {p.blue, p.green, p.red});
            if (depth == 32)
                bmp.pixels.push_back(p.alpha);
        }
    return bmp.build();
}

bool transparent(const Rgba& pixel)
{
    // The key is compared after the cut to five bits, so a near magenta such as F800F8 counts as
    // the key too.
    return pixel.alpha <= 128 || gp32ColorOf(pixel) == gp32ColorOf(magenta);
}

// The pixels of gp32view's 32-bit bitmap, top row first.
std::vector<Rgba> pixelsOfView(const Bytes& bitmap, std::int32_t width, std::int32_t height)
{
    EXPECT_EQ(field16(bitmap, 28), 32u);
    const std::size_t offset = field32(bitmap, 10);
    std::vector<Rgba> pixels;
    for (std::int32_t row = 0; row < height; ++row)
        for (std::int32_t column = 0; column < width; ++column) {
            // Undoes the bottom-first order. For a picture 13 wide and 9 high, the top left pixel
            // lies 8 * 13 * 4 = 416 bytes into the pixel data; 32-bit rows have no fill to add.
            const std::size_t at = offset + (std::size_t(height - 1 - row) * width + column) * 4;
            // The stored order is blue, green, red, alpha. at() throws on a file that is too
            // short, where [] would read past its end.
            pixels.push_back({bitmap.at(at + 2), bitmap.at(at + 1), bitmap.at(at), bitmap.at(at + 3)});
        }
    return pixels;
}

}  // namespace

TEST(SharedPaletteWorkflow, SpritesComeBackAndEqualColoursHaveEqualIndices)
{
    TempDir dir;
    // The fixed seed makes every run draw the same pool and sprites.
    std::mt19937 random(2026);
    std::vector<Rgba> pool;
    for (int i = 0; i < 40; ++i)
        pool.push_back({std::uint8_t(random() & 0xF8), std::uint8_t(random()), std::uint8_t(random()), 255});
    struct Made {
        std::string name;
        Sprite sprite;
    };
    // The initializers run in order and share one generator, so swapping the two entries would
    // change both sprites.
    const Made sprites[] = {
        {"hero.bmp", drawSprite(random, 13, 9, false, pool)},
        {"enemy.bmp", drawSprite(random, 7, 16, true, pool)},
    };
    writeBytes(dir.file("hero.bmp"), bitmapOf(sprites[0].sprite, 24));
    writeBytes(dir.file("enemy.bmp"), bitmapOf(sprites[1].sprite, 32));

    const RunResult built = runPaletteBuilderWith(
        {"-o", dir.file("shared.pgp32"), "--key", "FF00FF", dir.file("hero.bmp"), dir.file("enemy.bmp")});
    ASSERT_EQ(built.status, 0) << built.output;
    const Bytes shared = readBytes(dir.file("shared.pgp32"));
    // 256 entries of one 16-bit word each.
    ASSERT_EQ(shared.size(), 512u);
    EXPECT_EQ(field16(shared, 0), 0u) << "entry 0 is kept for transparency";

    // Both maps live outside the loop, so the second sprite is held to the indices that the first
    // one got.
    std::map<unsigned, unsigned> indexOfColor;  // over both streams
    std::map<unsigned, unsigned> colorOfIndex;
    for (const Made& made : sprites) {
        SCOPED_TRACE(made.name);
        const Sprite& sprite = made.sprite;
        const std::string indices = dir.file(made.name + ".idx");
        const RunResult converted = runConverterWith({"-i", dir.file(made.name), "-o", indices, "-8", "--use-palette",
                                                      dir.file("shared.pgp32"), "--key", "ff00ff"});
        ASSERT_EQ(converted.status, 0) << converted.output;
        const Bytes stream = readBytes(indices);
        ASSERT_EQ(stream.size(), sprite.pixels.size());
        for (std::size_t i = 0; i < stream.size(); ++i) {
            const Rgba& pixel = sprite.pixels[i];
            if (transparent(pixel)) {
                EXPECT_EQ(stream[i], 0) << "pixel " << i;
                continue;
            }
            const unsigned color = gp32ColorOf(pixel);
            // Entry 0 holds the word 0, which is also the word of opaque black, so the colour
            // check below could not tell black from transparent without this one.
            EXPECT_NE(stream[i], 0) << "pixel " << i << ": an opaque pixel never takes index 0 here";
            EXPECT_EQ(field16(shared, 2 * std::size_t(stream[i])), color) << "pixel " << i;
            // emplace leaves a known colour's entry alone and returns it, so the next line
            // compares with the index seen first.
            const auto known = indexOfColor.emplace(color, stream[i]);
            EXPECT_EQ(known.first->second, stream[i]) << "pixel " << i << ": one colour, one index";
            const auto owner = colorOfIndex.emplace(stream[i], color);
            EXPECT_EQ(owner.first->second, color) << "pixel " << i << ": one index, one colour";
        }

        const std::string view = dir.file(made.name + ".view.bmp");
        const ViewerRun viewed = runViewerWith({"--width", std::to_string(sprite.width), "--palette",
                                                dir.file("shared.pgp32"), "--transparent-zero", indices, view});
        ASSERT_EQ(viewed.status, 0) << viewed.errors;
        const std::vector<Rgba> back = pixelsOfView(readBytes(view), sprite.width, sprite.height);
        ASSERT_EQ(back.size(), sprite.pixels.size());
        for (std::size_t i = 0; i < back.size(); ++i) {
            const Rgba& pixel = sprite.pixels[i];
            if (transparent(pixel)) {
                // Only the alpha of a transparent pixel is checked; its painted colour is not
                // expected back.
                EXPECT_EQ(back[i].alpha, 0) << "pixel " << i;
                continue;
            }
            EXPECT_EQ(back[i].alpha, 255) << "pixel " << i;
            EXPECT_EQ(back[i].red, widened(pixel.red >> 3)) << "pixel " << i;
            EXPECT_EQ(back[i].green, widened(pixel.green >> 3)) << "pixel " << i;
            EXPECT_EQ(back[i].blue, widened(pixel.blue >> 3)) << "pixel " << i;
        }

        // What the viewer drew converts against the same palette into the
        // same stream.
        const RunResult again = runConverterWith({"-i", view, "-o", dir.file("again.idx"), "-8", "--use-palette",
                                                  dir.file("shared.pgp32")});
        ASSERT_EQ(again.status, 0) << again.output;
        EXPECT_EQ(readBytes(dir.file("again.idx")), stream);
    }
    // Guards against a run that passes because hardly any opaque colours were compared.
    EXPECT_GT(indexOfColor.size(), 20u) << "the sprites draw on most of the pool";
}
