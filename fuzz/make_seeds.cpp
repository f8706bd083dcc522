// Writes the fuzzer's seed corpus: one small valid bitmap for each depth and
// information-header size, each behind option bytes that pick an output kind
// and a transform list, so that the seeds start the fuzzer on every path;
// then each PNG file named after the folder, behind options in turn.
//   make_fuzz_seeds FOLDER [PNG...]
// The seeds in fuzz/corpus/ were made with it, from the test fixtures:
//   make_fuzz_seeds fuzz/corpus $(cat fuzz/png-seeds.txt)
// run from the source folder; rerun it after changing the input layout in
// FuzzInput.h.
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

const char* const kindNames[fuzzinput::outputKindCount] = {
    "raw", "csource", "index", "index-rle", "index-palette", "index-rle-palette", "csource-and-index", "raw-idle",
};

// Runs of equal bytes between varied ones, so that the run-length encoder
// meets both kinds of packet, also across row ends.
std::vector<std::uint8_t> pixelBytes(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = (i / 6) % 2 == 0 ? std::uint8_t(0x07) : std::uint8_t(i * 37 + 11);
    return bytes;
}

std::vector<std::uint8_t> paletteTriples(int entries)
{
    std::vector<std::uint8_t> triples;
    for (int i = 0; i < entries; ++i)
        triples.insert(triples.end(), {std::uint8_t(i * 3), std::uint8_t(255 - i), std::uint8_t(i * 7)});
    return triples;
}

// Writes one seed: the option bytes, then the bitmap file.
void writeSeed(const std::string& path, OutputKind kind, bool defaultFlip, const std::uint8_t (&letters)[4],
               const std::vector<std::uint8_t>& file, bool fixPngChecksums = false)
{
    std::uint8_t options[fuzzinput::optionBytes];
    fuzzinput::encodeOptions(options, kind, defaultFlip, letters, fixPngChecksums);
    std::vector<std::uint8_t> input(options, options + fuzzinput::optionBytes);
    input.insert(input.end(), file.begin(), file.end());
    writeBytes(path, input);
}

// Bitmaps whose fields are damaged in the ways the converter has to survive,
// each behind the output that shows the damage best.
int writeDamagedSeeds(const std::string& folder)
{
    const std::uint8_t none[4] = {0, 0, 0, 0};
    const std::uint8_t turnLeft[4] = {1, 0, 0, 0};
    int written = 0;
    auto seed = [&](const char* name, OutputKind kind, const std::uint8_t(&letters)[4], std::vector<std::uint8_t> file) {
        writeSeed(folder + "/damaged-" + name + ".bin", kind, false, letters, file);
        ++written;
    };

    // 300 x 200 pixels claimed at depth 0: the buffer holds no bytes.
    BitmapBuilder depthZero;
    depthZero.size(300, 200, 0).withPalette(paletteTriples(1));
    seed("depth0-index-rle", OutputKind::indexedRunLengthWithPalette, none, depthZero.build());

    BitmapBuilder wide;
    wide.size(2, 2, 65535);
    seed("depth65535-csource", OutputKind::cSource, turnLeft, wide.build());

    BitmapBuilder lostPalette;
    lostPalette.size(7, 5, 8).withPixels(pixelBytes(35)).withPalette(paletteTriples(256));
    std::vector<std::uint8_t> lostPaletteFile = lostPalette.build();
    BitmapBuilder::put32(lostPaletteFile, 14, 0xFFFFFFFF);
    seed("info-header-ffffffff-palette", OutputKind::indexedWithPalette, none, lostPaletteFile);

    BitmapBuilder farPixels;
    farPixels.size(7, 5, 24).withPixels(pixelBytes(105));
    std::vector<std::uint8_t> farPixelsFile = farPixels.build();
    BitmapBuilder::put32(farPixelsFile, 10, 0xFFFFFFF0);
    seed("offset-past-end-raw", OutputKind::raw, turnLeft, farPixelsFile);

    BitmapBuilder cut;
    cut.size(7, 5, 24).withPixels(pixelBytes(105));
    std::vector<std::uint8_t> cutFile = cut.build();
    cutFile.resize(54 + 2 * 24 + 5);  // two stored rows and five bytes of the third
    seed("rows-cut-csource", OutputKind::cSource, none, cutFile);

    BitmapBuilder manyColours;
    manyColours.size(7, 5, 8).withPixels(pixelBytes(35)).withPalette(paletteTriples(256));
    manyColours.colorsUsed = 0xFFFFFFFF;
    seed("colors-used-ffffffff-index", OutputKind::indexed, turnLeft, manyColours.build());

    // No columns: no pixels, but a row comment for each of 1000 rows.
    BitmapBuilder noColumns;
    noColumns.size(0, 1000, 24);
    seed("no-columns-csource", OutputKind::cSource, none, noColumns.build());
    return written;
}

}  // namespace

// The PNG files as they are, each behind the next output kind and letters;
// every other one asks for its checksums to be made right.
int writePngSeeds(const std::string& folder, int count, char* names[])
{
    const std::uint8_t letterSets[][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {3, 4, 0, 0}, {2, 2, 7, 0}};
    for (int i = 0; i < count; ++i) {
        std::ifstream in(names[i], std::ios::binary);
        const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::printf("usage: make_fuzz_seeds FOLDER [PNG...]\n");
        return 1;
    }
    const std::string folder = argv[1];
    // Depth 0 holds no pixel bytes at all, whatever the dimensions.
    const std::uint16_t depths[] = {0, 1, 4, 8, 16, 24, 32};
    const std::uint32_t infoHeaderSizes[] = {40, 108, 124};
    // Letter nibbles (see FuzzInput.h): none, "LX", "Ry", "YLRq".
    const std::uint8_t letterSets[][4] = {{0, 0, 0, 0}, {1, 3, 0, 0}, {2, 8, 0, 0}, {4, 1, 2, 9}};

    int written = 0;
    for (std::uint16_t depth : depths) {
        for (std::uint32_t infoHeaderSize : infoHeaderSizes) {
            BitmapBuilder bmp;
            // An odd width, so that the 8- and 24-bit rows carry fill bytes.
            bmp.size(7, 5, depth);
            bmp.infoHeaderSize = infoHeaderSize;
            bmp.withPixels(pixelBytes(std::size_t(7 * 5) * ((depth + 7u) / 8u)));
            if (depth <= 8)
                bmp.withPalette(paletteTriples(1 << depth));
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
    written += writeDamagedSeeds(folder);
    const int pngSeeds = writePngSeeds(folder, argc - 2, argv + 2);
    if (pngSeeds < 0)
        return 1;
    written += pngSeeds;
    std::printf("%d seeds written to %s\n", written, folder.c_str());
    return 0;
}
