// Writes the fuzzers' seed corpora: for the conversion target, one small
// valid bitmap for each depth and information-header size, each layout the
// reader knows (run-length streams, channel masks, top-down rows) and damaged
// files of every kind it refuses, each behind option bytes that pick an
// output kind and a transform list, then each PNG file named after the
// folders, behind options in turn; for the run-length target, streams that
// use every code.
//   make_fuzz_seeds FOLDER [RUN_LENGTH_FOLDER [PNG...]]
// The seeds in fuzz/corpus/ and fuzz/corpus-rle/ were made with it, run from
// the source folder, the PNG ones from the test fixtures:
//   make_fuzz_seeds fuzz/corpus fuzz/corpus-rle $(cat fuzz/png-seeds.txt)
// Rerun it after changing an input layout (FuzzInput.h, rle_fuzzer.cpp).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "support/BitmapBuilder.h"

namespace {

using fuzzinput::OutputKind;
using Bytes = std::vector<std::uint8_t>;

const char* const kindNames[fuzzinput::outputKindCount] = {
    "raw", "csource", "index", "index-rle", "index-palette", "index-rle-palette", "csource-and-index", "raw-idle",
};

const std::uint8_t noLetters[4] = {0, 0, 0, 0};
const std::uint8_t turnLeft[4] = {1, 0, 0, 0};

// Runs of equal bytes between varied ones, so that the run-length encoder
// meets both kinds of packet, also across row ends.
Bytes pixelBytes(std::size_t count)
{
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = (i / 6) % 2 == 0 ? std::uint8_t(0x07) : std::uint8_t(i * 37 + 11);
    return bytes;
}

// Indices below 2^depth, in runs and varied.
Bytes indices(std::size_t count, unsigned depth)
{
    Bytes bytes = pixelBytes(count);
    for (std::uint8_t& b : bytes)
        b = std::uint8_t(b % (1u << depth));
    return bytes;
}

Bytes paletteTriples(int entries)
{
    Bytes triples;
    for (int i = 0; i < entries; ++i)
        triples.insert(triples.end(), {std::uint8_t(i * 3), std::uint8_t(255 - i), std::uint8_t(i * 7)});
    return triples;
}

// Writes one seed: the option bytes, then the bitmap file.
void writeSeed(const std::string& path, OutputKind kind, bool defaultFlip, const std::uint8_t (&letters)[4],
               const Bytes& file, bool fixPngChecksums = false)
{
    std::uint8_t options[fuzzinput::optionBytes];
    fuzzinput::encodeOptions(options, kind, defaultFlip, letters, fixPngChecksums);
    Bytes input(options, options + fuzzinput::optionBytes);
    input.insert(input.end(), file.begin(), file.end());
    writeBytes(path, input);
}

// A seed that gives --key, --use-palette or the colour options, or some of
// them: the option bytes, the key, the palette's length and bytes, the two
// bytes of the colour options, then the bitmap file.
void writeSharedPaletteSeed(const std::string& path, OutputKind kind, const std::uint8_t (&letters)[4],
                            const std::uint8_t* key, const Bytes* palette, const Bytes& file,
                            const std::uint8_t* colorOptions = nullptr)
{
    std::uint8_t options[fuzzinput::optionBytes];
    fuzzinput::encodeOptions(options, kind, false, letters, false, key != nullptr, palette != nullptr,
                             colorOptions != nullptr);
    Bytes input(options, options + fuzzinput::optionBytes);
    if (key != nullptr)
        input.insert(input.end(), key, key + 3);
    if (palette != nullptr) {
        input.insert(input.end(), {std::uint8_t(palette->size()), std::uint8_t(palette->size() >> 8)});
        input.insert(input.end(), palette->begin(), palette->end());
    }
    if (colorOptions != nullptr)
        input.insert(input.end(), colorOptions, colorOptions + 2);
    input.insert(input.end(), file.begin(), file.end());
    writeBytes(path, input);
}

// 7 x 5 run-length streams that use every code: runs, a run cut at the row
// end, odd and even literal runs, a move, ends of row and of the picture.
Bytes runLengthStream(bool fourBits)
{
    if (fourBits)
        return {3, 0x12, 0, 5, 0x34, 0x56, 0x70, 0, 0, 0, /**/ 9, 0xAB, 0, 0, /**/ 0, 2, 2, 1,
                0, 4, 0xCD, 0xEF, 0, 0, /**/ 7, 0x11, 0, 0, 0, 1};
    return {3, 7, 0, 3, 1, 2, 3, 0, 1, 9, 0, 0, /**/ 9, 4, 0, 0, /**/ 0, 2, 3, 1,
            0, 4, 5, 6, 7, 8, 0, 0, /**/ 7, 2, 0, 0, 0, 1};
}

// Every layout the reader knows beside the plain ones, each behind an output
// that shows it.
int writeLayoutSeeds(const std::string& folder)
{
    int written = 0;
    auto seed = [&](const char* name, OutputKind kind, bool defaultFlip, const Bytes& file) {
        writeSeed(folder + "/layout-" + name + ".bin", kind, defaultFlip, noLetters, file);
        ++written;
    };
    for (bool fourBits : {false, true}) {
        BitmapBuilder bmp;
        bmp.size(7, 5, fourBits ? 4 : 8).withPalette(paletteTriples(fourBits ? 16 : 256));
        bmp.compression = fourBits ? 2 : 1;
        bmp.data = runLengthStream(fourBits);
        seed(fourBits ? "rle4-index" : "rle8-index", OutputKind::indexed, true, bmp.build());
        seed(fourBits ? "rle4-raw" : "rle8-raw", OutputKind::raw, false, bmp.build());
        // Cut before its end: refused after the loading line.
        BitmapBuilder cut = bmp;
        cut.data.resize(cut.data.size() / 2);
        seed(fourBits ? "rle4-cut-index-rle" : "rle8-cut-index-rle", OutputKind::indexedRunLength, false, cut.build());
    }

    BitmapBuilder masks565;
    masks565.size(7, 5, 16).withPixels(pixelBytes(7 * 5 * 2));
    masks565.compression = 3;
    masks565.masks = {0xF800, 0x07E0, 0x001F};
    seed("d16-masks-565-raw", OutputKind::raw, true, masks565.build());

    BitmapBuilder masks4444 = masks565;
    masks4444.infoHeaderSize = 124;
    masks4444.masks = {0x0F00, 0x00F0, 0x000F, 0xF000};
    seed("d16-masks-4444-h124-csource", OutputKind::cSource, true, masks4444.build());

    BitmapBuilder alphaMasks = masks565;
    alphaMasks.compression = 6;
    alphaMasks.masks = {0x7C00, 0x03E0, 0x001F, 0x8000};
    seed("d16-alpha-masks-raw", OutputKind::raw, false, alphaMasks.build());

    BitmapBuilder masks32;
    masks32.size(7, 5, 32).withPixels(pixelBytes(7 * 5 * 4));
    masks32.compression = 3;
    masks32.infoHeaderSize = 108;
    masks32.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    seed("d32-masks-h108-raw", OutputKind::raw, true, masks32.build());

    // A paint program's X8 R8 G8 B8 (alpha mask 0), and red in the low byte
    // with compression 6 after a 40-byte header.
    BitmapBuilder xrgb = masks32;
    xrgb.infoHeaderSize = 124;
    xrgb.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    seed("d32-xrgb-h124-index", OutputKind::indexed, false, xrgb.build());
    BitmapBuilder rgba = masks32;
    rgba.infoHeaderSize = 40;
    rgba.compression = 6;
    rgba.masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
    seed("d32-rgba-comp6-csource", OutputKind::cSource, true, rgba.build());

    for (std::uint16_t depth : {1, 8, 24}) {
        BitmapBuilder topDown;
        topDown.size(7, -5, depth);
        if (depth <= 8)
            topDown.withPalette(paletteTriples(1 << depth)).withIndices(indices(35, depth));
        else
            topDown.withPixels(pixelBytes(35 * 3));
        const std::string name = "d" + std::to_string(depth) + "-top-down";
        seed((name + "-index").c_str(), depth <= 8 ? OutputKind::indexedWithPalette : OutputKind::raw, true,
             topDown.build());
    }

    BitmapBuilder noLastFill;
    noLastFill.size(7, 5, 24).withPixels(pixelBytes(105));
    Bytes noLastFillFile = noLastFill.build();
    noLastFillFile.pop_back();
    seed("d24-no-last-fill-raw", OutputKind::raw, true, noLastFillFile);
    return written;
}

// Files the reader refuses, or damaged in ways it reads through, each behind
// the output that shows the damage best.
int writeDamagedSeeds(const std::string& folder)
{
    int written = 0;
    auto seed = [&](const char* name, OutputKind kind, const std::uint8_t(&letters)[4], Bytes file) {
        writeSeed(folder + "/damaged-" + name + ".bin", kind, false, letters, file);
        ++written;
    };
    auto field = [](Bytes file, std::size_t at, std::uint32_t value) {
        BitmapBuilder::put32(file, at, value);
        return file;
    };
    BitmapBuilder plain;
    plain.size(7, 5, 8).withPixels(pixelBytes(35)).withPalette(paletteTriples(256));
    const Bytes plainFile = plain.build();

    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 7, 0, 0, 0, 5};
    seed("png-signature-raw", OutputKind::raw, noLetters, png);
    Bytes signature = plainFile;
    signature[0] = 'M';
    seed("signature-index", OutputKind::indexed, noLetters, signature);
    seed("os2-header-raw", OutputKind::raw, noLetters, field(plainFile, 14, 12));
    Bytes depth7 = plainFile;
    depth7[28] = 7;
    seed("depth7-csource", OutputKind::cSource, noLetters, depth7);
    seed("compression4-raw", OutputKind::raw, noLetters, field(plainFile, 30, 4));
    seed("rle8-top-down-index", OutputKind::indexed, noLetters, field(field(plainFile, 30, 1), 22, std::uint32_t(-5)));
    seed("side-over-2-20-raw", OutputKind::raw, noLetters, field(plainFile, 18, (1u << 20) + 1));

    BitmapBuilder depthZero;
    depthZero.size(300, 200, 0).withPalette(paletteTriples(1));
    seed("depth0-index-rle", OutputKind::indexedRunLengthWithPalette, noLetters, depthZero.build());

    BitmapBuilder wide;
    wide.size(2, 2, 65535);
    seed("depth65535-csource", OutputKind::cSource, turnLeft, wide.build());

    BitmapBuilder lostPalette;
    lostPalette.size(7, 5, 8).withPixels(pixelBytes(35)).withPalette(paletteTriples(256));
    seed("info-header-ffffffff-palette", OutputKind::indexedWithPalette, noLetters,
         field(lostPalette.build(), 14, 0xFFFFFFFF));

    BitmapBuilder farPixels;
    farPixels.size(7, 5, 24).withPixels(pixelBytes(105));
    seed("offset-past-end-raw", OutputKind::raw, turnLeft, field(farPixels.build(), 10, 0xFFFFFFF0));

    BitmapBuilder cut;
    cut.size(7, 5, 24).withPixels(pixelBytes(105));
    Bytes cutFile = cut.build();
    cutFile.resize(54 + 2 * 24 + 5);  // two stored rows and five bytes of the third
    seed("rows-cut-csource", OutputKind::cSource, noLetters, cutFile);

    // A 54-byte file that claims 2 GiB of pixels.
    BitmapBuilder claim;
    claim.size(46341, 46340, 8);
    seed("claims-2gib-raw", OutputKind::raw, noLetters, claim.build());

    BitmapBuilder manyColours;
    manyColours.size(7, 5, 8).withPixels(pixelBytes(35)).withPalette(paletteTriples(256));
    manyColours.colorsUsed = 0xFFFFFFFF;
    seed("colors-used-ffffffff-index", OutputKind::indexed, turnLeft, manyColours.build());

    // No columns: no pixels, but a row comment for each of 1000 rows.
    BitmapBuilder noColumns;
    noColumns.size(0, 1000, 24);
    seed("no-columns-csource", OutputKind::cSource, noLetters, noColumns.build());

    // Masks past the end of the file.
    BitmapBuilder lostMasks;
    lostMasks.size(1, 1, 16);
    lostMasks.compression = 3;
    lostMasks.dataOffset = 18;
    Bytes lostMasksFile = lostMasks.build();
    lostMasksFile.resize(54);
    seed("masks-past-end-raw", OutputKind::raw, noLetters, lostMasksFile);

    // Pixels said to start inside the headers, and on the masks after them.
    BitmapBuilder inHeader;
    inHeader.size(7, 5, 24).withPixels(pixelBytes(35 * 3));
    inHeader.dataOffset = 30;
    seed("pixels-in-header-raw", OutputKind::raw, noLetters, inHeader.build());
    BitmapBuilder onMasks;
    onMasks.size(7, 5, 16).withPixels(pixelBytes(35 * 2));
    onMasks.compression = 3;
    onMasks.dataOffset = 54;
    seed("pixels-on-masks-raw", OutputKind::raw, noLetters, onMasks.build());
    return written;
}

// Sources mapped onto a palette file or a palette bitmap, and keyed: a
// 24-bit picture and the palette that holds its colours, an 8-bit one and
// its own file as the palette, one keyed colour of each.
int writeSharedPaletteSeeds(const std::string& folder)
{
    BitmapBuilder trueColor;
    trueColor.size(7, 5, 24).withPixels(pixelBytes(7 * 5 * 3));
    Bytes gp32Palette(512, 0);
    const Bytes pixels = trueColor.pixels;
    std::size_t entries = 1;
    for (std::size_t i = 0; i + 2 < pixels.size() && entries < 256; i += 3) {
        const unsigned word = unsigned(pixels[i + 2] >> 3) << 11 | unsigned(pixels[i + 1] >> 3) << 6 |
                              unsigned(pixels[i] >> 3) << 1;
        gp32Palette[2 * entries] = std::uint8_t(word);
        gp32Palette[2 * entries + 1] = std::uint8_t(word >> 8);
        ++entries;
    }
    BitmapBuilder indexed;
    indexed.size(7, 5, 8).withPalette(paletteTriples(256)).withIndices(indices(35, 8));
    const Bytes indexedFile = indexed.build();
    const std::uint8_t trueColorKey[3] = {pixels[2], pixels[1], pixels[0]};
    const std::uint8_t indexedKey[3] = {49, 248, 21};  // entry 7 of paletteTriples, as red, green, blue
    int written = 0;
    auto seed = [&](const char* name, OutputKind kind, const std::uint8_t (&letters)[4], const std::uint8_t* key,
                    const Bytes* palette, const Bytes& file) {
        writeSharedPaletteSeed(folder + "/shared-" + name + ".bin", kind, letters, key, palette, file);
        ++written;
    };
    seed("d24-gp32-palette-index-palette", OutputKind::indexedWithPalette, noLetters, nullptr, &gp32Palette,
         trueColor.build());
    seed("d24-gp32-palette-keyed-index-rle-palette", OutputKind::indexedRunLengthWithPalette, turnLeft, trueColorKey,
         &gp32Palette, trueColor.build());
    seed("d08-own-palette-index-palette", OutputKind::indexedWithPalette, turnLeft, nullptr, &indexedFile,
         indexedFile);
    seed("d24-keyed-raw", OutputKind::raw, noLetters, trueColorKey, nullptr, trueColor.build());
    seed("d08-keyed-raw", OutputKind::raw, turnLeft, indexedKey, nullptr, indexedFile);
    seed("d24-keyed-index-palette", OutputKind::indexedWithPalette, noLetters, trueColorKey, nullptr,
         trueColor.build());
    return written;
}

// --reduce, --colors and --dither (see FuzzInput.h): reductions to a few
// entries, of transparent and keyed pictures too, dithered or not, onto a
// palette that lacks colours, and a count refused; raw words and C source
// dithered, of a palettized source too.
int writeColorOptionSeeds(const std::string& folder)
{
    BitmapBuilder trueColor;
    trueColor.size(7, 5, 24).withPixels(pixelBytes(7 * 5 * 3));
    BitmapBuilder withAlpha;
    withAlpha.size(7, 5, 32).withPixels(pixelBytes(7 * 5 * 4));
    BitmapBuilder indexed;
    indexed.size(7, 5, 8).withPalette(paletteTriples(256)).withIndices(indices(35, 8));
    // A palette of a few of the picture's colours, for the nearest entries.
    Bytes fewEntries(512, 0);
    for (std::size_t entry = 1, i = 0; entry < 4; ++entry, i += 9) {
        const Bytes& p = trueColor.pixels;
        const unsigned word = unsigned(p[i + 2] >> 3) << 11 | unsigned(p[i + 1] >> 3) << 6 | unsigned(p[i] >> 3) << 1;
        fewEntries[2 * entry] = std::uint8_t(word);
        fewEntries[2 * entry + 1] = std::uint8_t(word >> 8);
    }
    const std::uint8_t key[3] = {trueColor.pixels[2], trueColor.pixels[1], trueColor.pixels[0]};
    using fuzzinput::colorsBit;
    using fuzzinput::ditherBit;
    using fuzzinput::reduceBit;
    int written = 0;
    auto seed = [&](const char* name, OutputKind kind, const std::uint8_t (&letters)[4], const std::uint8_t* keyed,
                    const Bytes* palette, std::uint8_t flags, std::uint8_t countLessOne, const Bytes& file) {
        const std::uint8_t colorOptions[2] = {flags, countLessOne};
        writeSharedPaletteSeed(folder + "/reduce-" + name + ".bin", kind, letters, keyed, palette, file, colorOptions);
        ++written;
    };
    seed("d24-colors-4-index-palette", OutputKind::indexedWithPalette, noLetters, nullptr, nullptr,
         reduceBit | colorsBit, 3, trueColor.build());
    seed("d32-colors-3-dither-index-rle-palette", OutputKind::indexedRunLengthWithPalette, turnLeft, nullptr, nullptr,
         reduceBit | ditherBit | colorsBit, 2, withAlpha.build());
    seed("d24-keyed-colors-2-index-palette", OutputKind::indexedWithPalette, noLetters, key, nullptr,
         reduceBit | colorsBit, 1, trueColor.build());
    seed("d24-fits-index-palette", OutputKind::indexedWithPalette, turnLeft, nullptr, nullptr, reduceBit | ditherBit,
         0, trueColor.build());
    seed("d24-nearest-index-palette", OutputKind::indexedWithPalette, noLetters, nullptr, &fewEntries, reduceBit, 0,
         trueColor.build());
    seed("d24-nearest-dither-index-rle-palette", OutputKind::indexedRunLengthWithPalette, turnLeft, nullptr,
         &fewEntries, reduceBit | ditherBit, 0, trueColor.build());
    seed("d24-colors-1-refused-index", OutputKind::indexed, noLetters, nullptr, nullptr, reduceBit | colorsBit, 0,
         trueColor.build());
    seed("d32-keyed-dither-raw", OutputKind::raw, turnLeft, key, nullptr, ditherBit, 0, withAlpha.build());
    seed("d24-dither-csource", OutputKind::cSource, noLetters, nullptr, nullptr, ditherBit, 0, trueColor.build());
    seed("d08-dither-raw", OutputKind::raw, turnLeft, nullptr, nullptr, ditherBit | reduceBit, 0, indexed.build());
    return written;
}

int writeConversionSeeds(const std::string& folder)
{
    const std::uint16_t depths[] = {1, 2, 4, 8, 16, 24, 32};
    const std::uint32_t infoHeaderSizes[] = {40, 108, 124};
    // Letter nibbles (see FuzzInput.h): none, "LX", "Ry", "YLRq".
    const std::uint8_t letterSets[][4] = {{0, 0, 0, 0}, {1, 3, 0, 0}, {2, 8, 0, 0}, {4, 1, 2, 9}};

    int written = 0;
    for (std::uint16_t depth : depths) {
        for (std::uint32_t infoHeaderSize : infoHeaderSizes) {
            BitmapBuilder bmp;
            // An odd width, so that the rows carry fill bytes.
            bmp.size(7, 5, depth);
            bmp.infoHeaderSize = infoHeaderSize;
            if (depth <= 8)
                bmp.withPalette(paletteTriples(1 << depth)).withIndices(indices(35, depth));
            else
                bmp.withPixels(pixelBytes(std::size_t(7 * 5) * (depth / 8u)));
            if (depth == 8 && infoHeaderSize == 108)
                bmp.colorsUsed = 16;

            const auto kind = static_cast<OutputKind>(written % fuzzinput::outputKindCount);
            char name[96];
            std::snprintf(name, sizeof name, "/d%02u-h%03u-%s.bin", unsigned(depth), unsigned(infoHeaderSize),
                          kindNames[static_cast<int>(kind)]);
            writeSeed(folder + name, kind, written % 3 == 0, letterSets[written % 4], bmp.build());
            ++written;
        }
    }
    written += writeLayoutSeeds(folder);
    written += writeDamagedSeeds(folder);
    written += writeSharedPaletteSeeds(folder);
    written += writeColorOptionSeeds(folder);
    return written;
}

// Run-length target: option byte (bit 0: 4 bits, bits 1-7: block size),
// width, height, then the stream.
int writeRunLengthSeeds(const std::string& folder)
{
    int written = 0;
    auto seed = [&](const char* name, bool fourBits, std::uint8_t block, std::uint8_t width, std::uint8_t height,
                    const Bytes& stream) {
        Bytes input{std::uint8_t((fourBits ? 1 : 0) | block << 1), width, height};
        input.insert(input.end(), stream.begin(), stream.end());
        writeBytes(folder + "/" + name + ".bin", input);
        ++written;
    };
    seed("rle8-every-code", false, 0, 7, 5, runLengthStream(false));
    seed("rle4-every-code", true, 0, 7, 5, runLengthStream(true));
    seed("rle8-blocks-of-3", false, 3, 7, 5, runLengthStream(false));
    seed("rle4-blocks-of-1", true, 1, 7, 5, runLengthStream(true));
    Bytes cut = runLengthStream(false);
    cut.resize(9);
    seed("rle8-cut", false, 0, 7, 5, cut);
    seed("rle8-move-past-the-end", false, 0, 4, 3, {1, 3, 0, 2, 9, 1, 1, 4, 0, 0, 1, 5, 0, 1});
    seed("rle4-odd-literal", true, 0, 5, 2, {0, 5, 0x12, 0x34, 0x50, 0, 0, 0, 0, 1});
    seed("rle8-empty-picture", false, 0, 0, 5, {0, 1});
    return written;
}

// The PNG files as they are, each behind the next output kind and letters;
// every other one asks for its checksums to be made right.
int writePngSeeds(const std::string& folder, int count, char* names[])
{
    const std::uint8_t letterSets[][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {3, 4, 0, 0}, {2, 2, 7, 0}};
    for (int i = 0; i < count; ++i) {
        std::ifstream in(names[i], std::ios::binary);
        const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in && !in.eof()) {
            std::printf("cannot read %s\n", names[i]);
            return -1;
        }
        std::string base = names[i];
        base = base.substr(base.find_last_of('/') + 1);
        base = base.substr(0, base.rfind(".png"));
        const auto kind = static_cast<OutputKind>(i % fuzzinput::outputKindCount);
        writeSeed(folder + "/png-" + base + "-" + kindNames[static_cast<int>(kind)] + ".bin", kind, i % 3 == 0,
                  letterSets[i % 4], file, i % 2 == 0);
    }
    return count;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::printf("usage: make_fuzz_seeds FOLDER [RUN_LENGTH_FOLDER [PNG...]]\n");
        return 1;
    }
    const int written = writeConversionSeeds(argv[1]);
    std::printf("%d seeds written to %s\n", written, argv[1]);
    if (argc >= 3) {
        const int runLength = writeRunLengthSeeds(argv[2]);
        std::printf("%d seeds written to %s\n", runLength, argv[2]);
    }
    if (argc > 3) {
        const int png = writePngSeeds(argv[1], argc - 3, argv + 3);
        if (png < 0)
            return 1;
        std::printf("%d PNG seeds written to %s\n", png, argv[1]);
    }
    return 0;
}
