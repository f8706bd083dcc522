// Draws the pictures of bench/reduce_quality.sh that no photograph stands
// for, as PNG:
//   reduce_pictures gradient|pixelart|sprite OUTPUT.png
//   gradient  512 x 256 RGB: smooth ramps of hue, lightness and grey, where
//             a cut to 5 bits bands
//   pixelart  256 x 256 RGB: flat shapes of a dozen colours, their edges
//             antialiased (4 x 4 samples a pixel), so that hundreds of
//             blends sit between few large colours
//   sprite    160 x 160 RGBA: a shaded ball and its shadow on a transparent
//             background, the rims fading through every alpha
#include <spng.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Rgba {
    double red, green, blue, alpha;
};

Rgba mix(const Rgba& a, const Rgba& b, double t)
{
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t,
            a.alpha + (b.alpha - a.alpha) * t};
}

std::uint8_t byte(double value)
{
    const double rounded = std::floor(value + 0.5);
    return static_cast<std::uint8_t>(rounded < 0 ? 0 : rounded > 255 ? 255 : rounded);
}

// Hue in [0, 1) at full saturation, each channel 0..255.
Rgba hue(double h)
{
    const double sector = h * 6.0;
    const int part = static_cast<int>(sector) % 6;
    const double f = sector - std::floor(sector);
    const double up = 255 * f, down = 255 * (1 - f);
    switch (part) {
    case 0: return {255, up, 0, 255};
    case 1: return {down, 255, 0, 255};
    case 2: return {0, 255, up, 255};
    case 3: return {0, down, 255, 255};
    case 4: return {up, 0, 255, 255};
    default: return {255, 0, down, 255};
    }
}

Rgba gradientAt(double x, double y, int width, int height)
{
    const double u = x / (width - 1), v = y / (height - 1);
    if (v < 0.5) {
        // Hues across, from dark at the top to pale in the middle.
        const double light = v * 2;
        const Rgba shade = hue(u * 0.999);
        return light < 0.5 ? mix(Rgba{0, 0, 0, 255}, shade, light * 2) : mix(shade, Rgba{255, 255, 255, 255}, (light - 0.5) * 1.2);
    }
    if (v < 0.75)
        return mix(Rgba{0, 0, 0, 255}, Rgba{255, 255, 255, 255}, u);
    // A sky: deep blue to orange, with a slow bend.
    const double t = u * 0.8 + 0.2 * std::sin(3.14159265358979 * (v - 0.75) * 4);
    return mix(Rgba{20, 40, 110, 255}, Rgba{250, 170, 90, 255}, t < 0 ? 0 : t > 1 ? 1 : t);
}

// Flat shapes over a flat background; the first shape that covers a sample
// gives its colour.
Rgba pixelArtSample(double x, double y)
{
    static const Rgba colors[] = {
        {34, 32, 52, 255},   {69, 40, 60, 255},  {102, 57, 49, 255},  {143, 86, 59, 255},
        {223, 113, 38, 255}, {217, 160, 102, 255}, {238, 195, 154, 255}, {251, 242, 54, 255},
        {153, 229, 80, 255}, {106, 190, 48, 255},  {55, 148, 110, 255},  {91, 110, 225, 255},
    };
    const double cx[] = {70, 180, 128, 60, 200};
    const double cy[] = {70, 90, 170, 190, 200};
    const double r[] = {45, 38, 50, 25, 30};
    for (int i = 0; i < 5; ++i) {
        const double dx = x - cx[i], dy = y - cy[i];
        if (dx * dx + dy * dy < r[i] * r[i])
            return colors[(i * 5 + 3) % 12];
        // A ring around each disc.
        if (dx * dx + dy * dy < (r[i] + 5) * (r[i] + 5))
            return colors[(i * 5 + 9) % 12];
    }
    // Diagonal stripes.
    if (std::fmod(x + y * 0.6, 40.0) < 6.0)
        return colors[1];
    if (std::fmod(x * 0.3 - y + 1000.0, 56.0) < 4.0)
        return colors[10];
    return colors[0];
}

Rgba spriteAt(double x, double y)
{
    const double cx = 76, cy = 72, radius = 56;
    const double dx = x - cx, dy = y - cy;
    const double distance = std::sqrt(dx * dx + dy * dy);
    // The shadow: an ellipse below right, black, fading out.
    const double sx = (x - 92) / 60.0, sy = (y - 138) / 14.0;
    const double shadowEdge = std::sqrt(sx * sx + sy * sy);
    Rgba under{0, 0, 0, 0};
    if (shadowEdge < 1)
        under = Rgba{0, 0, 0, 160 * (1 - shadowEdge)};
    if (distance >= radius)
        return under;
    // Lit from the top left: a red ball with a bright spot.
    const double nz = std::sqrt(1 - (distance / radius) * (distance / radius));
    const double nx = dx / radius, ny = dy / radius;
    const double light = std::fmax(0.0, -0.5 * nx - 0.6 * ny + 0.62 * nz);
    const double spot = std::pow(std::fmax(0.0, light), 24);
    Rgba ball = mix(Rgba{60, 10, 30, 255}, Rgba{230, 60, 50, 255}, light);
    ball = mix(ball, Rgba{255, 250, 235, 255}, spot);
    // The rim fades over its last 8 pixels, over the shadow.
    const double rim = (radius - distance) / 8.0;
    const double alpha = rim >= 1 ? 1 : rim;
    const double a = 255 * alpha + under.alpha * (1 - alpha);
    if (a <= 0)
        return under;
    const double w = 255 * alpha / a;
    return Rgba{ball.red * w + under.red * (1 - w), ball.green * w + under.green * (1 - w),
                ball.blue * w + under.blue * (1 - w), a};
}

int write(const char* path, int width, int height, bool alpha, const std::vector<std::uint8_t>& pixels)
{
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        std::perror(path);
        return 1;
    }
    spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_png_file(context, out);
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    header.bit_depth = 8;
    header.color_type = alpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    int error = spng_set_ihdr(context, &header);
    if (error == 0)
        error = spng_encode_image(context, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    spng_ctx_free(context);
    if (std::fclose(out) != 0 || error != 0) {
        std::fprintf(stderr, "reduce_pictures: could not write %s: %s\n", path, spng_strerror(error));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: reduce_pictures gradient|pixelart|sprite OUTPUT.png\n");
        return 2;
    }
    const bool gradient = std::strcmp(argv[1], "gradient") == 0;
    const bool pixelArt = std::strcmp(argv[1], "pixelart") == 0;
    const bool sprite = std::strcmp(argv[1], "sprite") == 0;
    if (!gradient && !pixelArt && !sprite) {
        std::fprintf(stderr, "reduce_pictures: unknown picture '%s'\n", argv[1]);
        return 2;
    }
    const int width = gradient ? 512 : sprite ? 160 : 256;
    const int height = gradient ? 256 : sprite ? 160 : 256;
    const int channels = sprite ? 4 : 3;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgba color{0, 0, 0, 0};
            if (pixelArt) {
                // 4 x 4 samples a pixel: the edges take the share of each colour.
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) {
                        const Rgba s = pixelArtSample(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
                        color = Rgba{color.red + s.red / 16, color.green + s.green / 16, color.blue + s.blue / 16, 255};
                    }
            } else if (sprite) {
                color = spriteAt(x + 0.5, y + 0.5);
            } else {
                color = gradientAt(x, y, width, height);
            }
            std::uint8_t* at = pixels.data() + (static_cast<std::size_t>(y) * width + x) * channels;
            at[0] = byte(color.red);
            at[1] = byte(color.green);
            at[2] = byte(color.blue);
            if (sprite)
                at[3] = byte(color.alpha);
        }
    }
    return write(argv[2], width, height, sprite, pixels);
}
