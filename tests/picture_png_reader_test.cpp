// The PNG reader: every colour type and depth into the bitmap layout,
// transparency, interlacing, and every refusal as the run's only line. The
// fixtures come from Pillow and ImageMagick (fixtures/png/make_fixtures.py,
// whose pixel formulas are repeated here).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#if defined(GP32CONV_HAVE_PNG)
#include <spng.h>
#endif

#include "gp32/PixelColor.h"
#include "picture/Picture.h"
#include "support/PictureReference.h"
#include "support/BitmapBuilder.h"
#include "support/PngChunks.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string fixture(const std::string& name)
{
    return std::string(PNG_FIXTURE_DIR) + "/" + name;
}

struct Loaded {
    bool failed;
    std::string output;
};

Loaded load(Picture& picture, const std::string& path)
{
    ::testing::internal::CaptureStdout();
    const bool failed = picture.loadBitmap(path.c_str());
    std::fflush(stdout);
    return {failed, ::testing::internal::GetCapturedStdout()};
}

// The formulas of make_fixtures.py, x from the left and y from the top.
constexpr int fixtureWidth = 13;
constexpr int fixtureHeight = 7;
unsigned level(unsigned x, unsigned y, unsigned bits) { return (5 * x + 3 * y + x * y) % (1u << bits); }
unsigned grey16(unsigned x, unsigned y) { return (4099 * x + 1031 * y + 0x0180) & 0xFFFF; }
unsigned grey8(unsigned x, unsigned y) { return (23 * x + 41 * y) & 255; }
unsigned alpha8(unsigned x, unsigned y) { return (37 * x + 53 * y) & 255; }
unsigned alpha16(unsigned x, unsigned y) { return (9000 * x + 7000 * y) & 0xFFFF; }
Bytes bgr8(unsigned x, unsigned y)
{
    return {std::uint8_t(11 * x + 13 * y + 100), std::uint8_t(3 * x + 29 * y), std::uint8_t(19 * x + 7 * y)};
}
// 16-bit samples give their high byte.
Bytes bgr16(unsigned x, unsigned y)
{
    return {std::uint8_t(((77 * x * y + 0x8000) & 0xFFFF) >> 8), std::uint8_t(((1000 * x + 33 * y + 7) & 0xFFFF) >> 8),
            std::uint8_t(((4099 * x + 257 * y + 1) & 0xFFFF) >> 8)};
}
Bytes greyPixel(unsigned value) { return {std::uint8_t(value), std::uint8_t(value), std::uint8_t(value)}; }
Bytes plus(Bytes bytes, unsigned last)
{
    bytes.push_back(std::uint8_t(last));
    return bytes;
}
PaletteEntry paletteColour(unsigned i)
{
    return {std::uint8_t(i * 11 + 5), std::uint8_t(255 - i * 3), std::uint8_t(i * 7 + 1), 0};
}

using PixelFormula = std::function<Bytes(unsigned x, unsigned y)>;

struct Kind {
    const char* file;
    int colorType;
    int bitDepth;
    int bitsPerPixel;
    int colorCount;  // also the palette's entries from PLTE
    PixelFormula pixel;
};

class PngSource : public ::testing::Test {
protected:
    void SetUp() override
    {
#if !defined(GP32CONV_HAVE_PNG)
        GTEST_SKIP() << "built without PNG reading";
#endif
    }
    TempDir dir;
};

}  // namespace

TEST_F(PngSource, EveryColourTypeAndDepthGivesTheBitmapLayout)
{
    const Kind kinds[] = {
        {"grey1.png", 0, 1, 24, 0, [](unsigned x, unsigned y) { return greyPixel(level(x, y, 1) * 255); }},
        {"grey2.png", 0, 2, 24, 0, [](unsigned x, unsigned y) { return greyPixel(level(x, y, 2) * 85); }},
        {"grey4.png", 0, 4, 24, 0, [](unsigned x, unsigned y) { return greyPixel(level(x, y, 4) * 17); }},
        {"grey8.png", 0, 8, 24, 0, [](unsigned x, unsigned y) { return greyPixel(level(x, y, 8)); }},
        {"grey16.png", 0, 16, 24, 0, [](unsigned x, unsigned y) { return greyPixel(grey16(x, y) >> 8); }},
        {"palette1.png", 3, 1, 8, 2, [](unsigned x, unsigned y) { return Bytes{std::uint8_t(level(x, y, 1))}; }},
        {"palette2.png", 3, 2, 8, 4, [](unsigned x, unsigned y) { return Bytes{std::uint8_t(level(x, y, 2))}; }},
        {"palette4.png", 3, 4, 8, 16, [](unsigned x, unsigned y) { return Bytes{std::uint8_t(level(x, y, 4))}; }},
        {"palette8.png", 3, 8, 8, 200,
         [](unsigned x, unsigned y) { return Bytes{std::uint8_t(level(x, y, 8) % 200)}; }},
        {"rgb8.png", 2, 8, 24, 0, bgr8},
        {"rgb16.png", 2, 16, 24, 0, bgr16},
        {"rgba8.png", 6, 8, 32, 0, [](unsigned x, unsigned y) { return plus(bgr8(x, y), alpha8(x, y)); }},
        {"rgba16.png", 6, 16, 32, 0, [](unsigned x, unsigned y) { return plus(bgr16(x, y), alpha16(x, y) >> 8); }},
        {"greyalpha8.png", 4, 8, 32, 0,
         [](unsigned x, unsigned y) { return plus(greyPixel(grey8(x, y)), alpha8(x, y)); }},
        {"greyalpha16.png", 4, 16, 32, 0,
         [](unsigned x, unsigned y) { return plus(greyPixel(grey16(x, y) >> 8), alpha16(x, y) >> 8); }},
        // A tRNS chunk: alpha 0 on exactly its colour, 255 elsewhere.
        {"grey8-trns.png", 0, 8, 32, 0,
         [](unsigned x, unsigned y) {
             return plus(greyPixel(level(x, y, 8)), level(x, y, 8) == level(3, 2, 8) ? 0 : 255);
         }},
        {"rgb8-trns.png", 2, 8, 32, 0,
         [](unsigned x, unsigned y) { return plus(bgr8(x, y), bgr8(x, y) == bgr8(3, 2) ? 0 : 255); }},
        // Two colours with the same high bytes: only the one tRNS names is clear.
        {"rgb16-trns.png", 2, 16, 32, 0,
         [](unsigned x, unsigned y) { return Bytes{0x9A, 0x56, 0x12, std::uint8_t((x + y) % 2 == 0 ? 0 : 255)}; }},
        {"palette4-trns.png", 3, 4, 8, 16,
         [](unsigned x, unsigned y) { return Bytes{std::uint8_t(level(x, y, 4))}; }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.file);
        const Bytes file = readBytes(fixture(kind.file));
        ASSERT_GT(file.size(), 29u);
        // The fixture is of the kind the case is about.
        ASSERT_EQ(file[24], kind.bitDepth);
        ASSERT_EQ(file[25], kind.colorType);

        Picture picture;
        const Loaded loaded = load(picture, fixture(kind.file));
        ASSERT_FALSE(loaded.failed) << loaded.output;
        const std::string announce = "Loading a 13x7 " + std::to_string(kind.bitsPerPixel) + "bits (" +
                                     std::to_string(kind.colorCount) + " colors) picture...\n";
        EXPECT_EQ(loaded.output, announce + (kind.colorType == 3 ? "Reading palette...\n" : ""));
        EXPECT_EQ(picture.width, fixtureWidth);
        EXPECT_EQ(picture.height, fixtureHeight);
        EXPECT_EQ(picture.bitsPerPixel, kind.bitsPerPixel);
        EXPECT_EQ(picture.bytesPerPixel, kind.bitsPerPixel / 8);
        EXPECT_EQ(picture.colorCount, kind.colorCount);
        EXPECT_EQ(picture.palettized, kind.colorType == 3);
        ASSERT_EQ(picture.pixels.size(), std::size_t(fixtureWidth * fixtureHeight * picture.bytesPerPixel));

        // Bottom row first, as a bitmap stores it.
        Bytes expected;
        for (int y = fixtureHeight - 1; y >= 0; --y)
            for (int x = 0; x < fixtureWidth; ++x) {
                const Bytes pixel = kind.pixel(unsigned(x), unsigned(y));
                expected.insert(expected.end(), pixel.begin(), pixel.end());
            }
        EXPECT_EQ(Bytes(picture.pixels.data(), picture.pixels.data() + picture.pixels.size()), expected);

        ASSERT_EQ(picture.palette != nullptr, picture.palettized);
        if (picture.palettized) {
            for (int i = 0; i < paletteEntryCount; ++i) {
                const PaletteEntry want = i < kind.colorCount ? paletteColour(unsigned(i)) : PaletteEntry{0, 0, 0, 0};
                const PaletteEntry& got = picture.palette[i];
                ASSERT_EQ((Bytes{got.blue, got.green, got.red, got.reserved}),
                          (Bytes{want.blue, want.green, want.red, want.reserved}))
                    << "entry " << i;
            }
        }
    }
}

TEST_F(PngSource, PaletteTransparencyGivesEachEntryItsAlphaAndOpaqueBeyond)
{
    Picture withAlpha;
    ASSERT_FALSE(load(withAlpha, fixture("palette4-trns.png")).failed);
    ASSERT_NE(withAlpha.paletteAlpha, nullptr);
    const Bytes alphas{0, 128, 129, 255, 7};
    for (int i = 0; i < paletteEntryCount; ++i)
        EXPECT_EQ(withAlpha.format().entryAlpha(std::uint8_t(i)), i < 5 ? alphas[std::size_t(i)] : 255) << i;

    Picture without;
    ASSERT_FALSE(load(without, fixture("palette4.png")).failed);
    EXPECT_EQ(without.paletteAlpha, nullptr);
}

// ImageMagick orders an interlaced palette its own way, so the pictures are
// compared colour by colour.
TEST_F(PngSource, InterlacedPicturesGiveThePixelsOfTheirPlainTwins)
{
    const std::pair<const char*, const char*> twins[] = {
        {"grey1-adam7.png", "grey1.png"},
        {"rgb8-adam7.png", "rgb8.png"},
        {"palette4-levels-adam7.png", "palette4-levels.png"},
        {"grey16-adam7.png", "grey16.png"},
        {"rgba16-adam7.png", "rgba16.png"},
        {"rgb16-trns-adam7.png", "rgb16-trns.png"},
        {"twin-rgb-adam7.png", "twin-rgb.png"},
        {"twin-palette8-adam7.png", "twin-palette8.png"},
    };
    for (const auto& [interlacedName, plainName] : twins) {
        SCOPED_TRACE(interlacedName);
        ASSERT_EQ(readBytes(fixture(interlacedName)).at(28), 1) << "not interlaced";
        Picture interlaced, plain;
        ASSERT_FALSE(load(interlaced, fixture(interlacedName)).failed);
        ASSERT_FALSE(load(plain, fixture(plainName)).failed);
        ASSERT_EQ(interlaced.width, plain.width);
        ASSERT_EQ(interlaced.height, plain.height);
        ASSERT_EQ(interlaced.bitsPerPixel, plain.bitsPerPixel);
        for (std::int32_t r = 0; r < plain.height; ++r)
            for (std::int32_t c = 0; c < plain.width; ++c) {
                const PixelColor a = colorAt(interlaced, r, c), b = colorAt(plain, r, c);
                ASSERT_EQ((Bytes{a.blue, a.green, a.red, a.alpha}), (Bytes{b.blue, b.green, b.red, b.alpha}))
                    << r << "," << c;
            }
    }
}

TEST_F(PngSource, APngIsToldByItsSignatureWhateverItsName)
{
    const std::string path = dir.file("picture.bmp");
    writeBytes(path, readBytes(fixture("rgb8.png")));
    Picture picture;
    const Loaded loaded = load(picture, path);
    EXPECT_FALSE(loaded.failed);
    EXPECT_EQ(loaded.output, "Loading a 13x7 24bits (0 colors) picture...\n");
}

#if !defined(_WIN32)
// A pipe cannot seek: its bytes are held in memory and read from there.
TEST_F(PngSource, APngThroughAPipeGivesTheOutputOfTheFile)
{
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const Bytes file = readBytes(fixture("palette4-levels-adam7.png"));
    std::thread writer([&] {
        std::ofstream out(pipe, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    });
    const RunResult fromPipe = runConverterWith({"-i", pipe, "-o", dir.file("pipe.gp32")});
    writer.join();
    const RunResult fromFile = runConverterWith({"-i", fixture("palette4-levels-adam7.png"), "-o", dir.file("file.gp32")});
    EXPECT_EQ(fromPipe.status, 0) << fromPipe.output;
    EXPECT_EQ(fromPipe.output, fromFile.output);
    EXPECT_EQ(readBytes(dir.file("pipe.gp32")), readBytes(dir.file("file.gp32")));
}
#endif

#if defined(GP32CONV_HAVE_PNG)

namespace {

struct Damage {
    const char* what;
    const char* base;
    std::function<void(Bytes&)> apply;
    int error;  // libspng's, whose text the message carries; 0: accepted
};

void flipCrc(Bytes& file, const png::Chunk& chunk)
{
    file.at(chunk.crcOffset() + 3) ^= 0x01;
}

}  // namespace

TEST_F(PngSource, DamagedFilesAreRefusedWithLibspngsReasonAndNothingElse)
{
    const Damage damages[] = {
        {"the image data cut in the middle", "rgb8.png",
         [](Bytes& f) { f.resize(png::find(f, "IDAT").dataOffset() + png::find(f, "IDAT").length / 2); },
         SPNG_IO_EOF},
        {"no IEND after the image data", "rgb8.png", [](Bytes& f) { f.resize(png::find(f, "IEND").offset); },
         SPNG_IO_EOF},
        {"IEND's checksum cut short", "rgb8.png", [](Bytes& f) { f.resize(f.size() - 2); }, SPNG_IO_EOF},
        {"IEND without its checksum", "rgb8.png", [](Bytes& f) { f.resize(f.size() - 4); }, SPNG_IO_EOF},
        {"a bad checksum on the last IDAT", "rgb8.png", [](Bytes& f) { flipCrc(f, png::find(f, "IDAT", true)); },
         SPNG_ECHUNK_CRC},
        {"a bad checksum on IEND", "rgb8.png", [](Bytes& f) { flipCrc(f, png::find(f, "IEND")); }, SPNG_ECHUNK_CRC},
        {"a bad checksum on IHDR", "rgb8.png", [](Bytes& f) { flipCrc(f, png::find(f, "IHDR")); }, SPNG_ECHUNK_CRC},
        {"a bad checksum on PLTE", "palette8.png", [](Bytes& f) { flipCrc(f, png::find(f, "PLTE")); },
         SPNG_ECHUNK_CRC},
        {"a width of 0", "rgb8.png",
         [](Bytes& f) {
             png::putBigEndian32(f, 16, 0);
             png::fixCrc(f, png::find(f, "IHDR"));
         },
         SPNG_EWIDTH},
        {"a bit depth of 3", "grey8.png",
         [](Bytes& f) {
             f.at(24) = 3;
             png::fixCrc(f, png::find(f, "IHDR"));
         },
         SPNG_EBIT_DEPTH},
        {"a colour type of 5", "rgb8.png",
         [](Bytes& f) {
             f.at(25) = 5;
             png::fixCrc(f, png::find(f, "IHDR"));
         },
         SPNG_ECOLOR_TYPE},
        {"a palette picture without PLTE", "palette8.png",
         [](Bytes& f) {
             const png::Chunk plte = png::find(f, "PLTE");
             f.erase(f.begin() + long(plte.offset), f.begin() + long(plte.end()));
         },
         SPNG_ENOPLTE},
        {"damaged zlib data", "rgb8.png",
         [](Bytes& f) {
             const png::Chunk idat = png::find(f, "IDAT");
             for (std::size_t at = idat.dataOffset() + 2; at < idat.crcOffset() - 4; ++at)
                 f[at] = 0xFF;
             png::fixCrc(f, idat);
         },
         SPNG_EIDAT_STREAM},
        {"an unknown critical chunk after the image data", "rgb8.png",
         [](Bytes& f) {
             const Bytes unknown = png::chunk("QUUX", {1, 2, 3});
             f.insert(f.begin() + long(png::find(f, "IEND").offset), unknown.begin(), unknown.end());
         },
         SPNG_ECHUNK_UNKNOWN_CRITICAL},
        // What a reader may pass over.
        {"bytes after IEND", "rgb8.png", [](Bytes& f) { f.insert(f.end(), {'j', 'u', 'n', 'k'}); }, 0},
        {"a bad checksum on text after the image data", "rgb8.png",
         [](Bytes& f) {
             Bytes text = png::chunk("tEXt", {'k', 0, 'v'});
             text.back() ^= 1;
             f.insert(f.begin() + long(png::find(f, "IEND").offset), text.begin(), text.end());
         },
         0},
        {"1 MiB of compressed text", "rgb8-ztxt-1mib.png", [](Bytes&) {}, 0},
        // Text is passed over unread, however much it would inflate to.
        {"5 MiB of compressed text for 13 x 7 pixels", "rgb8-ztxt-5mib.png", [](Bytes&) {}, 0},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        Bytes file = readBytes(fixture(damage.base));
        damage.apply(file);
        const std::string source = dir.file("damaged.png");
        const std::string target = dir.file("out.gp32");
        writeBytes(source, file);
        std::filesystem::remove(target);
        const RunResult run = runConverterWith({"-i", source, "-o", target});
        if (damage.error == 0) {
            EXPECT_EQ(run.status, 0) << run.output;
            EXPECT_EQ(readBytes(target).size(), 2u * fixtureWidth * fixtureHeight);
            continue;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output,
                  "ERREUR : '" + source + "' : PNG illisible (" + spng_strerror(damage.error) + ").\n");
        EXPECT_FALSE(std::filesystem::exists(target));
    }
}

TEST_F(PngSource, SizeLimitsAreTheBitmapsAtTheDepthAfterTransparency)
{
    const Bytes emptyImageData = png::chunk("IDAT", {});
    const Bytes end = png::chunk("IEND", {});
    struct Case {
        const char* what;
        Bytes file;
        const char* size;  // in the message; nullptr: within the limits
    };
    auto file = [&](std::uint32_t width, std::uint32_t height, std::uint8_t colorType, const Bytes& extra) {
        Bytes bytes = png::signature();
        const Bytes header = png::header(width, height, 8, colorType);
        bytes.insert(bytes.end(), header.begin(), header.end());
        bytes.insert(bytes.end(), extra.begin(), extra.end());
        bytes.insert(bytes.end(), emptyImageData.begin(), emptyImageData.end());
        bytes.insert(bytes.end(), end.begin(), end.end());
        return bytes;
    };
    const Bytes palette = png::chunk("PLTE", {1, 2, 3});
    const Bytes rgbTransparency = png::chunk("tRNS", {0, 1, 0, 2, 0, 3});
    const Case cases[] = {
        {"a side of 2^20 + 1", file(1048577, 1, 0, {}), "1048577x1"},
        {"2^31 + 4633 index bytes", file(46341, 46341, 3, palette), "46341x46341"},
        // 640 million pixels: 1.92 GB at 3 bytes, 2.56 GB at 4.
        {"an RGB picture that only a tRNS colour makes too large", file(40000, 16000, 2, rgbTransparency),
         "40000x16000"},
        {"a side of exactly 2^20", file(1048576, 1, 2, {}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = dir.file("large.png");
        writeBytes(source, c.file);
        const RunResult run = runConverterWith({"-i", source, "-o", dir.file("out.gp32")});
        EXPECT_EQ(run.status, 1);
        if (c.size != nullptr)
            EXPECT_EQ(run.output, "ERREUR : '" + source + "' : image trop grande (" + c.size + ").\n");
        else  // past the size check, the empty image data is what is refused
            EXPECT_NE(run.output.find("PNG illisible"), std::string::npos) << run.output;
    }
}

#else

TEST(PngSourceWithoutLibspng, EveryPngIsRefusedWithTheBuildsReason)
{
    TempDir dir;
    const std::string source = dir.file("picture.bmp");
    writeBytes(source, readBytes(fixture("rgb8.png")));
    const RunResult run = runConverterWith({"-i", source, "-o", dir.file("out.gp32")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "ERREUR : '" + source +
                              "' est un PNG : ce gp32conv a \xE9t\xE9 construit sans lecture PNG.\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.gp32")));
}

#endif
