// Draws examples/sample.bmp: a 320x240 8-bit title card with a 256-colour
// palette, stripes, a circle and a frame, so every output kind has something
// to show. Build with the project (target draw_sample) and run:
//   build/draw_sample examples/sample.bmp
#include <cstdio>

#include "support/BitmapBuilder.h"

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_sample OUTPUT.bmp\n");
        return 1;
    }
    const int width = 320, height = 240;
    BitmapBuilder bmp;
    bmp.size(width, height, 8);
    // Entries 0-127: a blue-to-red ramp; 128-191: greys; 192-255: greens.
    for (int i = 0; i < 256; ++i) {
        std::uint8_t b, g, r;
        if (i < 128) {
            b = std::uint8_t(255 - 2 * i);
            g = std::uint8_t(i / 2);
            r = std::uint8_t(2 * i);
        } else if (i < 192) {
            b = g = r = std::uint8_t((i - 128) * 4);
        } else {
            b = 0;
            g = std::uint8_t(64 + (i - 192) * 3);
            r = 0;
        }
        bmp.palette.insert(bmp.palette.end(), {b, g, r, 0});
    }
    bmp.pixels.resize(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const int top = height - 1 - y;  // bitmaps store the bottom row first
        for (int x = 0; x < width; ++x) {
            int index = (x + top) * 127 / (width + height);  // diagonal ramp
            const int dx = x - 160, dy = top - 120;
            if (dx * dx + dy * dy < 70 * 70)
                index = 192 + (dx * dx + dy * dy) * 63 / (70 * 70);  // green disc
            if (top / 16 % 2 == 0 && x < 40)
                index = 128 + top / 4;  // grey stripes along the left edge
            if (x < 4 || x >= width - 4 || top < 4 || top >= height - 4)
                index = 191;  // white frame
            bmp.pixels[std::size_t(y) * width + std::size_t(x)] = std::uint8_t(index);
        }
    }
    std::vector<std::uint8_t> file = bmp.build();
    // The converter does not read the file header's size field, but picture
    // viewers warn about a 0 there.
    BitmapBuilder::put32(file, 2, std::uint32_t(file.size()));
    writeBytes(argv[1], file);
    return 0;
}
