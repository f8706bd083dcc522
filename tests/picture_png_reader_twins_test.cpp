// The same pixels saved as PNG and as bitmap, both by Pillow: every output,
// with and without turns, must be the same file from either source.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string fixture(const std::string& name)
{
    return std::string(PNG_FIXTURE_DIR) + "/" + name;
}

struct Outputs {
    int status;
    std::string messages;
    Bytes target;
    Bytes palette;
};

// One run from `source`; the output files have the same names for every
// source, so that the messages that name them can be compared too.
Outputs convert(const TempDir& dir, const std::string& source, const std::vector<std::string>& options)
{
    const std::string target = dir.file("out"), palette = dir.file("out.pal");
    std::filesystem::remove(target);
    std::filesystem::remove(palette);
    std::vector<std::string> arguments{"-i", source, "-o", target};
    for (const std::string& option : options)
        arguments.push_back(option == "PALETTE" ? palette : option);
    const RunResult run = runConverterWith(arguments);
    return {run.status, run.output, readBytes(target), readBytes(palette)};
}

struct Twin {
    const char* png;
    const char* bmp;
    bool sameIndices;  // false when the PNG's encoder ordered the palette its own way
};

}  // namespace

TEST(PngTwins, EveryOutputWithEveryTurnIsTheBitmapsOutput)
{
#if !defined(GP32CONV_HAVE_PNG)
    GTEST_SKIP() << "built without PNG reading";
#endif
    const Twin twins[] = {
        {"twin-palette8.png", "twin-palette8.bmp", true},
        {"twin-rgb.png", "twin-rgb.bmp", true},
        {"twin-rgba.png", "twin-rgba.bmp", true},
        {"twin-rgb-adam7.png", "twin-rgb.bmp", true},
        {"twin-palette8-adam7.png", "twin-palette8.bmp", false},
    };
    const std::vector<std::string> outputs[] = {
        {}, {"-t", "picture"}, {"-8"}, {"-8", "-r", "-pgp32", "PALETTE"},
    };
    const char* const turns[] = {nullptr, "-f", "-fL", "-fR", "-fX", "-fLY", "-fRRX"};
    TempDir dir;
    // The sources are copied under one name, which the messages do not show.
    const std::string source = dir.file("source");
    for (const Twin& twin : twins) {
        for (const std::vector<std::string>& output : outputs) {
            if (!twin.sameIndices && !output.empty() && output[0] == "-8")
                continue;
            for (const char* turn : turns) {
                std::vector<std::string> options = output;
                if (turn != nullptr)
                    options.push_back(turn);
                std::string shown;
                for (const std::string& option : options)
                    shown += " " + option;
                SCOPED_TRACE(std::string(twin.png) + shown);

                std::filesystem::copy_file(fixture(twin.bmp), source,
                                           std::filesystem::copy_options::overwrite_existing);
                const Outputs fromBitmap = convert(dir, source, options);
                std::filesystem::copy_file(fixture(twin.png), source,
                                           std::filesystem::copy_options::overwrite_existing);
                const Outputs fromPng = convert(dir, source, options);
                EXPECT_EQ(fromPng.status, fromBitmap.status);
                if (twin.sameIndices) {
                    EXPECT_EQ(fromPng.messages, fromBitmap.messages);
                }
                ASSERT_EQ(fromPng.target, fromBitmap.target);
                ASSERT_EQ(fromPng.palette, fromBitmap.palette);
            }
        }
    }
}

// The raw output's flag bit follows each palette entry's alpha from tRNS;
// the palette file's stays clear, as for every picture.
TEST(PngTwins, PaletteTransparencySetsTheRawFlagOnlyAboveHalf)
{
#if !defined(GP32CONV_HAVE_PNG)
    GTEST_SKIP() << "built without PNG reading";
#endif
    TempDir dir;
    for (const char* name : {"palette4-trns.png", "palette4.png"}) {
        SCOPED_TRACE(name);
        const bool transparent = std::string(name) == "palette4-trns.png";
        const Outputs raw = convert(dir, fixture(name), {"-f"});
        const Outputs indexed = convert(dir, fixture(name), {"-f", "-8", "-pgp32", "PALETTE"});
        ASSERT_EQ(raw.status, 0);
        ASSERT_EQ(indexed.status, 0);
        ASSERT_EQ(raw.target.size(), 2 * indexed.target.size());
        // Alphas 0, 128, 129, 255, 7 for entries 0 to 4, opaque beyond.
        const bool flagOf[16] = {false, false, true, true, false, true, true, true,
                                 true,  true,  true, true, true,  true, true, true};
        for (std::size_t i = 0; i < indexed.target.size(); ++i) {
            const std::uint8_t index = indexed.target[i];
            ASSERT_LT(index, 16);
            ASSERT_EQ((raw.target[2 * i] & 1) != 0, transparent ? flagOf[index] : true) << "pixel " << i;
        }
        ASSERT_EQ(indexed.palette.size(), 512u);
        for (std::size_t entry = 0; entry < 256; ++entry)
            ASSERT_EQ(indexed.palette[2 * entry] & 1, 0) << "entry " << entry;
    }
}
