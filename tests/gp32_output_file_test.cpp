// Every output that cannot be made or written whole, through the whole
// program: its exact complaint in its place among the other messages, the
// exit status, the other output written all the same, and nothing left
// behind, neither the target nor a temporary file beside it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Source {
    const char* what;
    BitmapBuilder bmp;
    std::string loading;       // what loading it prints
    std::string indexedNote;   // what -8 adds before the outputs
};

std::vector<Source> sources()
{
    BitmapBuilder small8;
    small8.size(3, 2, 8).withIndices({1, 2, 3, 4, 5, 6}).withPalette({0, 0, 255, 0, 255, 0, 255, 0, 0});
    BitmapBuilder small24;
    small24.size(1, 2, 24).withPixels({0, 0, 255, 255, 0, 0});
    // More than the output buffer (256 KiB) in every output but the palette,
    // the index stream too once run-length encoded (no two neighbours are
    // equal): the write fails part way, with more to come, not at the end.
    BitmapBuilder large8;
    large8.size(640, 480, 8);
    large8.pixels.resize(640 * 480);
    for (std::size_t i = 0; i < large8.pixels.size(); ++i)
        large8.pixels[i] = std::uint8_t(i * 7);
    return {
        {"3x2 8 bits", small8, "Loading a 3x2 8bits (256 colors) picture...\nReading palette...\n",
         "Already palettized. Skip PALETTIZATION sequence!\n"},
        {"1x2 24 bits", small24, "Loading a 1x2 24bits (0 colors) picture...\n", "Palettized: 2 colors.\n"},
        {"640x480 8 bits", large8, "Loading a 640x480 8bits (256 colors) picture...\nReading palette...\n",
         "Already palettized. Skip PALETTIZATION sequence!\n"},
    };
}

// The file that cannot be written, and what the program says of it.
struct Place {
    const char* what;
    std::string path;
    std::string complaint;
};

enum class Kept { nothing, index, palette };

struct Kind {
    const char* what;
    // "?" stands for the file that fails, "@" for the test's folder and a slash.
    std::vector<std::string> arguments;
    // Everything printed: "<load>" stands for the source's loading lines,
    // "<-8>" for its note on the palette, "<fail>" for the complaint.
    std::string output;
    // The other output, written as a run where nothing fails writes it.
    Kept kept;
};

std::string replaced(std::string text, const std::string& token, const std::string& by)
{
    for (std::size_t at = 0; (at = text.find(token, at)) != std::string::npos; at += by.size())
        text.replace(at, token.size(), by);
    return text;
}

std::set<std::string> entriesOf(const std::string& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& item : fs::directory_iterator(folder))
        names.insert(item.path().filename().string());
    return names;
}

}  // namespace

TEST(WriterFailures, EveryOutputThatCannotBeWrittenFailsAloneAndLeavesNothing)
{
    const Kind kinds[] = {
        {"raw", {"-o", "?"}, "<load><fail>", Kept::nothing},
        {"C source", {"-o", "?", "-t", "picture"}, "<load><fail>", Kept::nothing},
        {"index", {"-o", "?", "-8"}, "<load><-8><fail>", Kept::nothing},
        {"run-length index, its palette file still written", {"-o", "?", "-8", "-r", "-pgp32", "@out.pal"},
         "<load><-8><fail>Saving GP32 palette file '@out.pal'...\n", Kept::palette},
        {"palette file, the index stream still written", {"-o", "@out.idx", "-8", "-pGP32", "?"},
         "<load><-8>Saving GP32 palette file '?'...\n<fail>", Kept::index},
    };
    TempDir dir;
    const std::string folder = dir.file("");
    const std::string missing = dir.file("missing/out");
    std::vector<Place> places{
        {"in a missing folder", missing, "ERREUR : '" + missing + "' ne peut pas \xEAtre ouvert en lecture !\n\n"},
    };
    if (fullDeviceOpens())
        places.push_back({"on a full device", "/dev/full",
                          std::string("ERREUR : '/dev/full' n'a pas pu \xEAtre \xE9" "crit enti\xE8rement (") +
                              std::strerror(ENOSPC) + ").\n"});

    for (const Source& source : sources()) {
        writeBytes(dir.file("in.bmp"), source.bmp.build());
        // The outputs of a run where nothing fails, to compare the one that
        // is still written with.
        const RunResult reference = runConverterWith(
            {"-i", dir.file("in.bmp"), "-o", dir.file("ref.idx"), "-8", "-pgp32", dir.file("ref.pal")});
        ASSERT_EQ(reference.status, 0) << source.what << "\n" << reference.output;
        const Bytes referenceIndex = readBytes(dir.file("ref.idx"));
        const Bytes referencePalette = readBytes(dir.file("ref.pal"));
        ASSERT_EQ(referenceIndex.size(), std::size_t(source.bmp.width) * std::size_t(source.bmp.height));
        ASSERT_EQ(referencePalette.size(), 512u);
        fs::remove(dir.file("ref.idx"));
        fs::remove(dir.file("ref.pal"));

        for (const Place& place : places) {
            for (const Kind& kind : kinds) {
                const std::string what = std::string(kind.what) + " " + place.what + ", " + source.what;
                std::vector<std::string> arguments{"-i", dir.file("in.bmp")};
                for (const std::string& argument : kind.arguments)
                    arguments.push_back(replaced(replaced(argument, "?", place.path), "@", folder));
                std::string output = replaced(kind.output, "<load>", source.loading);
                output = replaced(output, "<-8>", source.indexedNote);
                output = replaced(output, "<fail>", place.complaint);
                output = replaced(replaced(output, "?", place.path), "@", folder);

                const RunResult run = runConverterWith(arguments);
                EXPECT_EQ(run.status, 1) << what;
                EXPECT_EQ(run.output, output) << what;

                // Only the source, and the output that does not fail; no
                // temporary file, no folder made on the way to the target.
                std::set<std::string> expected{"in.bmp"};
                if (kind.kept == Kept::index) {
                    expected.insert("out.idx");
                    EXPECT_EQ(readBytes(dir.file("out.idx")), referenceIndex) << what;
                } else if (kind.kept == Kept::palette) {
                    expected.insert("out.pal");
                    EXPECT_EQ(readBytes(dir.file("out.pal")), referencePalette) << what;
                }
                EXPECT_EQ(entriesOf(folder), expected) << what;
                fs::remove(dir.file("out.idx"));
                fs::remove(dir.file("out.pal"));
#if !defined(_WIN32)
                // A device is written directly: nothing may be put in its place.
                if (place.path == "/dev/full") {
                    EXPECT_EQ(fs::status("/dev/full").type(), fs::file_type::character) << what;
                    for (const std::string& name : entriesOf("/dev"))
                        EXPECT_NE(name.rfind("full.part-", 0), 0u) << what << ": /dev/" << name << " was left behind";
                }
#endif
            }
        }
    }
}
