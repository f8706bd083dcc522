// -8 on pictures without a palette: the palettizer on its own, then whole
// runs checked against the raw picture of the same source.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "gp32/Palettizer.h"
#include "support/AddressSpaceCap.h"
#include "support/BitmapBuilder.h"
#include "support/ReferenceRunLength.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<Gp32Color>;

// Visible GP32 words of `count` different colours, from colour `first` on.
Words distinct(int count, int first = 0)
{
    // Colour number n becomes n << 1 | 1: the colour sits above the low bit, which marks the word
    // visible. distinct(2) is 0x0001 and 0x0003, so colour 0 is visible black, not transparency.
    Words words;
    for (int i = 0; i < count; ++i)
        words.push_back(Gp32Color((first + i) << 1 | 1));
    return words;
}

Words operator+(Words left, const Words& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// The indices 0 to count - 1; above 256 the byte would wrap round to 0.
Bytes counting(int count)
{
    Bytes bytes;
    for (int i = 0; i < count; ++i)
        bytes.push_back(std::uint8_t(i));
    return bytes;
}

Bytes operator+(Bytes left, const Bytes& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// The result of the palettizer or of the plain rule. After a refusal only the flag can be
// compared: the two functions below then leave different things in indices and palette.
struct Palettized {
    bool refused = false;
    Bytes indices;
    Words palette;  // the entries used; all 256 in `full`
    Words full;
};

// Feeds the chunks in order and then whatever words remain, so an empty list means one add of
// everything. The chunks must not sum to more than words.size(), or the remaining count would
// wrap.
Palettized palettizeInChunks(const Words& words, const std::vector<std::size_t>& chunks)
{
    Palettized result;
    // A byte the palettizer fails to write stays 0xAA and does not pass for index 0. The vector
    // gets its full size before its pointer is handed over and must not be resized while the
    // palettizer writes to it.
    result.indices.assign(words.size(), 0xAA);
    Palettizer palettizer(result.indices.data());
    std::size_t at = 0;
    for (std::size_t chunk : chunks) {
        palettizer.add(words.data() + at, chunk);
        at += chunk;
    }
    palettizer.add(words.data() + at, words.size() - at);
    result.refused = palettizer.overflowed();
    if (result.refused)
        return result;
    // The array starts uninitialised and all of it is copied to full, so finish has to set the
    // entries past the used ones as well.
    Gp32Color palette[paletteEntryCount];
    const int used = palettizer.finish(palette);
    result.full.assign(palette, palette + paletteEntryCount);
    result.palette.assign(palette, palette + used);
    return result;
}

// The rule as plainly as it reads, for words in output order.
Palettized palettizeByHand(const Words& words)
{
    // A whole pass looks for transparency first, because one transparent word anywhere, even the
    // last, claims entry 0 and moves every visible colour up by one: red, transparent, blue gives
    // 1 0 2.
    Palettized result;
    bool transparent = false;
    for (Gp32Color word : words)
        transparent = transparent || (word & 1) == 0;
    std::map<unsigned, std::uint8_t> indexOf;
    if (transparent)
        result.palette.push_back(0);
    for (Gp32Color word : words) {
        if ((word & 1) == 0) {
            result.indices.push_back(0);
            continue;
        }
        auto found = indexOf.find(word);
        if (found == indexOf.end()) {
            // The new index is the palette's size before the entry is pushed, so the emplace comes
            // first. For a 257th entry the index wraps to 0, which never shows: the result is then
            // refused and its indices are cleared.
            found = indexOf.emplace(word, std::uint8_t(result.palette.size())).first;
            result.palette.push_back(Gp32Color(word & ~1u));
        }
        result.indices.push_back(found->second);
    }
    result.refused = result.palette.size() > 256;
    if (result.refused)
        result.indices.clear();
    result.full = result.palette;
    result.full.resize(256, 0);
    return result;
}

// Refused cases leave indices and palette empty, as they are not compared. The palette may carry
// the visible bit, as distinct() gives it; the test clears it.
struct CoreCase {
    const char* what;
    Words words;
    bool refused;
    Bytes indices;
    Words palette;
};

}  // namespace

TEST(Palettizer, IndicesAndEntriesForKnownWords)
{
    // Five bits each of red, green and blue from the top, then the visible bit: 0xF801 is 11111
    // 00000 00000 1. The two clear words have colour bits but no visible bit, which makes them
    // transparent.
    const Gp32Color red = 0xF801, green = 0x07C1, blue = 0x003F, black = 0x0001;
    const Gp32Color clearWhite = 0xFFFE, clearRed = 0xF800;
    // The limit is 256 entries, and transparency takes one: 255 colours and transparency fit,
    // while 256 colours and transparency need 257 and are refused, whichever comes first.
    const CoreCase cases[] = {
        {"nothing", {}, false, {}, {}},
        {"order of first appearance", {green, red, green, blue, red}, false, {0, 1, 0, 2, 1}, {0x07C0, 0xF800, 0x003E}},
        {"visible black is a colour like any other", {black, red}, false, {0, 1}, {0x0000, 0xF800}},
        {"transparent pixels share index 0 whatever their colour", {red, clearWhite, blue, clearRed, red}, false,
         {1, 0, 2, 0, 1}, {0x0000, 0xF800, 0x003E}},
        {"a transparent first pixel", {clearRed, red}, false, {0, 1}, {0x0000, 0xF800}},
        {"only transparent pixels", {clearRed, clearWhite}, false, {0, 0}, {0x0000}},
        {"256 colours", distinct(256), false, counting(256), distinct(256, 0)},
        // The 256th colour writes byte 0 during the pass: its later pixels
        // must find it again, not count it as a 257th.
        {"256 colours, twice over", distinct(256) + distinct(256), false, counting(256) + counting(256), distinct(256)},
        {"257 colours", distinct(257), true, {}, {}},
        {"257 colours, the last one at the very end", distinct(256) + distinct(256) + distinct(1, 300), true, {}, {}},
        {"255 colours and transparency", Words{clearRed} + distinct(255), false, counting(256), Words{0} + distinct(255)},
        {"256 colours, then transparency", distinct(256) + Words{clearRed}, true, {}, {}},
        {"transparency, then 256 colours", Words{clearRed} + distinct(256), true, {}, {}},
    };
    for (const CoreCase& c : cases) {
        const Palettized got = palettizeInChunks(c.words, {});
        EXPECT_EQ(got.refused, c.refused) << c.what;
        if (c.refused)
            continue;
        EXPECT_EQ(got.indices, c.indices) << c.what;
        Words palette = c.palette;
        for (Gp32Color& word : palette)
            word = Gp32Color(word & ~1u);
        EXPECT_EQ(got.palette, palette) << c.what;
        for (std::size_t index = palette.size(); index < got.full.size(); ++index)
            EXPECT_EQ(got.full[index], 0) << c.what << ", entry " << index;
    }
}

TEST(Palettizer, ChunksOfAnySizeGiveTheSameResult)
{
    std::mt19937 random(14);
    for (int round = 0; round < 40; ++round) {
        // Colours drawn from a few hundred, so that some rounds need more
        // than 256 entries; now and then a transparent pixel.
        const unsigned colours = 150 + random() % 150;
        Words words(random() % 5000);
        // Colour numbers stay below 300, and 299 * 97 is 29003, still under 32768, so different
        // numbers give different words. About one word in fifty is transparent and still carries
        // colour bits.
        for (Gp32Color& word : words)
            word = Gp32Color((random() % colours) * 97 % 32768 << 1 | (random() % 50 != 0 ? 1 : 0));
        std::vector<std::size_t> chunks;
        // The count goes down only by the chunk drawn, so a chunk of 0 merely leads to another
        // draw. The chunks add up to the whole list, and the closing add in palettizeInChunks gets
        // no words.
        for (std::size_t left = words.size(); left > 0;) {
            const std::size_t chunk = std::min<std::size_t>(left, random() % 700);
            chunks.push_back(chunk);  // 0 now and then, too
            left -= chunk;
        }
        const Palettized expected = palettizeByHand(words);
        const Palettized got = palettizeInChunks(words, chunks);
        ASSERT_EQ(got.refused, expected.refused) << "round " << round;
        if (expected.refused)
            continue;
        ASSERT_EQ(got.indices, expected.indices) << "round " << round;
        ASSERT_EQ(got.full, expected.full) << "round " << round;
    }
}

namespace {

// Pixels as a 24-bit bitmap stores them: blue, green, red.
Bytes bgr(std::initializer_list<std::uint32_t> colours)
{
    Bytes bytes;
    for (std::uint32_t rgb : colours)
        bytes.insert(bytes.end(), {std::uint8_t(rgb), std::uint8_t(rgb >> 8), std::uint8_t(rgb >> 16)});
    return bytes;
}

// `count` pixels of different GP32 colours, then colour 0 up to `total`.
Bytes distinctPixels(int count, int total, int bytesPerPixel)
{
    Bytes bytes;
    for (int i = 0; i < total; ++i) {
        // Pixels past count repeat colour 0, which the first pixel already has, so the picture
        // reaches its size without a new colour.
        const int colour = i < count ? i : 0;
        // Each group of five bits goes to the top of its byte, where the cut to 5 bits a channel
        // keeps it. Colour 33 gives blue 8, green 8 and red 0, which is GP32 colour 33 again.
        bytes.insert(bytes.end(), {std::uint8_t((colour & 31) << 3), std::uint8_t((colour >> 5 & 31) << 3),
                                   std::uint8_t((colour >> 10 & 31) << 3)});
        if (bytesPerPixel == 4)
            bytes.push_back(255);
    }
    return bytes;
}

struct ProgramCase {
    const char* what;
    BitmapBuilder source;
    std::string transforms;  // "" for the default flip, else the -f argument
    bool refused;
    Bytes indices;  // empty: take the rule's word for it (large pictures)
    Words palette;  // likewise
};

BitmapBuilder bitmap(std::int32_t width, std::int32_t height, std::uint16_t depth, Bytes pixels)
{
    BitmapBuilder bmp;
    bmp.size(width, height, depth).withPixels(std::move(pixels));
    return bmp;
}

Words wordsOf(const Bytes& raw)
{
    Words words;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
        words.push_back(Gp32Color(raw[i] | raw[i + 1] << 8));
    return words;
}

std::vector<ProgramCase> programCases()
{
    const std::uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF;
    // Stored bottom row first: red green red, then blue blue white.
    const BitmapBuilder sprite = bitmap(3, 2, 24, bgr({red, green, red, blue, blue, white}));
    // Blue, green, red, alpha. The alphas 255, 128, 129 and 0 pin the limit: 128 still counts as
    // transparent and 129 as visible, so the expected indices are 1 0 1 0 and white gets no entry.
    Bytes translucent{0, 0, 255, 255, /**/ 255, 255, 255, 128, /**/ 0, 0, 255, 129, /**/ 0, 0, 0, 0};
    Bytes transparentFirst = distinctPixels(255, 256, 4);
    transparentFirst[3] = 0;  // colour 0 comes back visible at the end: 255 visible colours in all
    // All 256 colours have appeared before the last pixel, whose alpha is byte 4 * 256 + 3 = 1027.
    // Clearing it calls for a 257th entry only at the very end.
    Bytes transparentLast = distinctPixels(256, 257, 4);
    transparentLast[4 * 256 + 3] = 0;
    // 16-bit pixels, red, green, blue, white, red, blue in the 5-5-5 layout:
    // the indices follow the raw picture's words, whatever the reader makes
    // of the pixels.
    const Bytes sixteen{0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0x1F, 0x00};
    // Indices follow output order: the default flip puts the blue row first, so blue becomes 0
    // there, while -f keeps red first. Of the colours that merge, 0x181008 and 0x1F170F are both
    // cut to 3, 2, 1, which is 0x1882; 0x181010 is cut to 3, 2, 2, which is 0x1884.
    return {
        {"24 bits, in order of appearance", sprite, "-f", false, {0, 1, 0, 2, 2, 3}, {0xF800, 0x07C0, 0x003E, 0xFFFE}},
        {"24 bits, top row first", sprite, "", false, {0, 0, 1, 2, 3, 2}, {0x003E, 0xFFFE, 0xF800, 0x07C0}},
        {"24 bits, mirrored", sprite, "-fX", false, {0, 1, 0, 2, 3, 3}, {0xF800, 0x07C0, 0xFFFE, 0x003E}},
        {"24 bits, turned left", sprite, "-fL", false, {}, {}},
        {"24 bits, turned right after the flip", sprite, "-fYR", false, {}, {}},
        {"two 8-bit colours in one GP32 colour", bitmap(3, 1, 24, bgr({0x181008, 0x1F170F, 0x181010})), "-f", false,
         {0, 0, 1}, {0x1882, 0x1884}},
        {"32 bits, transparency takes index 0", bitmap(4, 1, 32, translucent), "-f", false, {1, 0, 1, 0},
         {0x0000, 0xF800}},
        {"24 bits, 256 colours", bitmap(16, 17, 24, distinctPixels(256, 272, 3)), "-f", false, {}, {}},
        {"24 bits, 257 colours", bitmap(16, 17, 24, distinctPixels(257, 272, 3)), "-f", true, {}, {}},
        {"32 bits, 255 colours and transparency", bitmap(16, 16, 32, transparentFirst), "-f", false, {}, {}},
        {"32 bits, 256 colours and transparency", bitmap(257, 1, 32, transparentLast), "-f", true, {}, {}},
        {"16 bits", bitmap(3, 2, 16, sixteen), "", false, {}, {}},
        {"empty", bitmap(0, 4, 24, {}), "", false, {}, {}},
    };
}

}  // namespace

TEST(Palettize, WholeRunsFollowTheRawPictureOfTheSameSource)
{
    for (const ProgramCase& c : programCases()) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string source = dir.file("in.bmp");
        writeBytes(source, c.source.build());
        auto arguments = [&](const std::string& target, std::vector<std::string> more) {
            std::vector<std::string> all{"-i", source, "-o", target};
            if (!c.transforms.empty())
                all.push_back(c.transforms);
            all.insert(all.end(), more.begin(), more.end());
            return all;
        };
        // The raw run is the reference, with the same transforms and so the same pixel order. Its
        // words feed the plain rule, and what it prints is the start of what each -8 run must
        // print.
        const RunResult raw = runConverterWith(arguments(dir.file("raw"), {}));
        ASSERT_EQ(raw.status, 0);
        const std::string loading = raw.output;
        const Palettized expected = palettizeByHand(wordsOf(readBytes(dir.file("raw"))));
        ASSERT_EQ(expected.refused, c.refused);
        if (!c.indices.empty()) {
            ASSERT_EQ(expected.indices, c.indices);
            ASSERT_EQ(expected.palette, c.palette);
        }

        for (const bool runLength : {false, true}) {
            for (const bool paletteFile : {false, true}) {
                SCOPED_TRACE(std::string(runLength ? "-r" : "plain") + (paletteFile ? " -pgp32" : ""));
                const std::string palette = dir.file("out.pal");
                // All four rounds share one folder; a palette left by an earlier round would upset
                // the check that none is made unasked.
                std::filesystem::remove(palette);
                std::vector<std::string> more{"-8"};
                if (runLength)
                    more.push_back("-r");
                if (paletteFile)
                    more.insert(more.end(), {"-pgp32", palette});
                const RunResult run = runConverterWith(arguments(dir.file("out.idx"), more));

                std::string notes;
                if (c.refused) {
                    // The text is Latin-1. The literal is split after \xE9 because the d that
                    // follows would be read as another hex digit.
                    notes = "Can't do PALETTIZATION... :(\nERREUR : '" + source +
                            "' : plus de 256 couleurs GP32, \xE0 r\xE9" "duire avant la conversion.\n";
                    if (c.source.bitsPerPixel != 24)
                        notes += "ERREUR : 01254 !\n\n";
                    if (paletteFile)
                        notes += "Can't save palette...\n";
                } else {
                    // The count includes the transparent entry and is 0 for the empty picture.
                    notes = "Palettized: " + std::to_string(expected.palette.size()) + " colors.\n";
                    if (paletteFile)
                        notes += "Saving GP32 palette file '" + palette + "'...\n";
                }
                EXPECT_EQ(run.output, loading + notes);
                EXPECT_EQ(run.status, c.refused ? 1 : 0);
                const Bytes stream = readBytes(dir.file("out.idx"));
                // After a refusal the expected indices are empty, so the stream must hold no
                // bytes, with -r as without.
                EXPECT_EQ(stream, runLength ? encodeRunLengthByteByByte(expected.indices) : expected.indices);
                ASSERT_EQ(std::filesystem::exists(palette), paletteFile && !c.refused);
                if (paletteFile && !c.refused) {
                    const Bytes file = readBytes(palette);
                    ASSERT_EQ(file.size(), 512u);
                    EXPECT_EQ(wordsOf(file), expected.full);
                }
            }
        }
    }
}

#if defined(GP32CONV_CAN_LIMIT_MEMORY)

TEST(PalettizeDeathTest, NoMemoryForTheIndexBytesEndsLikeARefusal)
{
    // The 12 MiB of pixels are read a block at a time as they are counted;
    // there is room for that, but not for the 4 MiB of index bytes.
    TempDir dir;
    BitmapBuilder bmp;
    // All pixels are black, so the colour limit cannot be what makes the run fail.
    bmp.size(2048, 2048, 24).withPixels(std::vector<std::uint8_t>(std::size_t{2048} * 2048 * 3, 0));
    writeBytes(dir.file("in.bmp"), bmp.build());
    const std::string source = dir.file("in.bmp"), target = dir.file("out.idx");
    // Each way to fail has its own exit code, since the code is what tells the parent process
    // where the child stopped.
    enum : int { passed = 0, cannotCap = 10, wrongMessage, wrongStatus };
    // Runs in the child process of EXPECT_EXIT, so the memory cap ends with it and does not reach
    // the other tests.
    const auto child = [&] {
        if (!capAddressSpace(3 * mebibyte))
            std::_Exit(cannotCap);
        const RunResult run = runConverterWith({"-i", source, "-o", target, "-8", "-r"});
        if (run.output != "Loading a 2048x2048 24bits (0 colors) picture...\n"
                          "Can't do PALETTIZATION... :(\n"
                          "ERREUR : m\xE9moire insuffisante pour les index de l'image (2048x2048).\n") {
            std::fputs(run.output.c_str(), stderr);
            std::_Exit(wrongMessage);
        }
        std::_Exit(run.status == 1 ? passed : wrongStatus);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(passed), "");
}

#endif
