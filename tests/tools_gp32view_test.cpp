// gp32view: the bitmaps it writes, the run-length decoder, and every input it
// refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gp32/ColorEncoding.h"
#include "gp32view/BitmapWriter.h"
#include "gp32view/RunLengthDecoder.h"
#include "gp32view/ViewerOptions.h"
#include "picture/Picture.h"
#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"
#include "support/ViewerSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Exercises the viewer as a whole: tests write small input files into a temporary folder, run it
// with a command line, then check its status, its texts and the bytes of the picture it wrote. The
// run-length decoder, the row size calculation and the option parser are also called directly,
// where a table or a limit is easier to state that way. Files written by the viewer are read back
// through Picture, the converter's loader, which ties the two programs to one format.
Bytes littleEndianWords(const std::vector<std::uint16_t>& words)
{
    Bytes bytes;
    for (const std::uint16_t word : words)
        bytes.insert(bytes.end(), {std::uint8_t(word), std::uint8_t(word >> 8)});
    return bytes;
}

// A palette file whose entry i is the word i * 0x0101 | 1: every entry differs,
// and the flag bit, which palette files never set, must be ignored.
Bytes countingPalette()
{
    std::vector<std::uint16_t> words(256);
    for (unsigned i = 0; i < 256; ++i)
        words[i] = std::uint16_t(i * 0x0101u | 1u);
    return littleEndianWords(words);
}

// Checks a stream and then decodes it, in that order, because the check supplies the size of the
// output buffer.
Bytes decoded(const Bytes& packets)
{
    const RunLengthCheck check = checkRunLength(packets.data(), packets.size(), largestPixelDataBytes);
    EXPECT_EQ(check.problem, RunLengthCheck::Problem::none);
    Bytes out(std::size_t(check.decodedSize));
    // Takes no output size, so it relies on the buffer being as large as the check reported.
    decodeRunLength(packets.data(), packets.size(), out.data());
    return out;
}

// Takes the left side by value, so the append works on a copy and the operands in a chain stay
// unchanged.
Bytes operator+(Bytes left, const Bytes& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

}  // namespace

TEST(Gp32ViewBitmap, RawPictureBecomesA32BitBitmapBottomRowFirst)
{
    TempDir dir;
    // Top row: red with the flag, green without; bottom row: blue, and 1/1/1.
    writeBytes(dir.file("in.raw"), littleEndianWords({0xF801, 0x07C0, 0x003F, 0x0843}));
    // Only the width is given; four words at width 2 make the height 2.
    const ViewerRun run = runViewerWith({"--width", "2", dir.file("in.raw"), dir.file("out.bmp")});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, "");

    const Bytes bmp = readBytes(dir.file("out.bmp"));
    // 14 bytes of file header and 40 of information header, then four pixels of 4 bytes.
    ASSERT_EQ(bmp.size(), 54u + 16u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(field32(bmp, 2), 70u);   // file size
    EXPECT_EQ(field32(bmp, 10), 54u);  // pixel data offset
    EXPECT_EQ(field32(bmp, 14), 40u);  // information header size
    EXPECT_EQ(field32(bmp, 18), 2u);
    EXPECT_EQ(field32(bmp, 22), 2u);  // positive height: bottom row first
    EXPECT_EQ(field16(bmp, 26), 1u);
    EXPECT_EQ(field16(bmp, 28), 32u);
    EXPECT_EQ(field32(bmp, 30), 0u);  // no compression
    // Size of the pixel data alone, without the headers.
    EXPECT_EQ(field32(bmp, 34), 16u);
    // Number of palette colours: a 32-bit bitmap has none.
    EXPECT_EQ(field32(bmp, 46), 0u);
    const Bytes pixels(bmp.begin() + 54, bmp.end());
    // The flag bit becomes the alpha: green, the one word without it, ends in 0 and the others in
    // 255. 0x0843 has 1 in each channel, which widens to 8.
    EXPECT_EQ(pixels, (Bytes{255, 0, 0, 255, /**/ 8, 8, 8, 255, /**/ 0, 0, 255, 255, /**/ 0, 255, 0, 0}));
}

TEST(Gp32ViewBitmap, IndexStreamBecomesAn8BitBitmapWithItsPalette)
{
    TempDir dir;
    writeBytes(dir.file("pal.gp32"), countingPalette());
    // Two rows of three: each stored row gets one fill byte.
    writeBytes(dir.file("in.idx"), {1, 2, 3, 0xFD, 0xFE, 0xFF});
    // The width is joined with an equals sign here, while the palette name is an argument of its
    // own.
    const ViewerRun run =
        runViewerWith({"--width=3", "--palette", dir.file("pal.gp32"), dir.file("in.idx"), dir.file("out.bmp")});
    ASSERT_EQ(run.status, 0) << run.errors;

    const Bytes bmp = readBytes(dir.file("out.bmp"));
    // Between headers and pixels lie 256 palette entries of 4 bytes, which puts the pixels at 54 +
    // 1024 = 1078.
    ASSERT_EQ(bmp.size(), 54u + 1024u + 8u);
    EXPECT_EQ(field32(bmp, 2), 1086u);
    EXPECT_EQ(field32(bmp, 10), 1078u);
    EXPECT_EQ(field32(bmp, 14), 40u);
    EXPECT_EQ(field32(bmp, 18), 3u);
    EXPECT_EQ(field32(bmp, 22), 2u);
    EXPECT_EQ(field16(bmp, 28), 8u);
    EXPECT_EQ(field32(bmp, 34), 8u);
    EXPECT_EQ(field32(bmp, 46), 256u);
    for (unsigned i = 0; i < 256; ++i) {
        // The expected word leaves out the | 1 of the palette file. For even i the two words
        // differ in the flag, so this also shows that the flag does not alter the colour.
        const PixelColor color = decodeGp32Color(Gp32Color(i * 0x0101u));
        const Bytes expected{color.blue, color.green, color.red, 0};
        ASSERT_EQ(Bytes(bmp.begin() + 54 + 4 * i, bmp.begin() + 58 + 4 * i), expected) << i;
    }
    // The second row of the input comes first, and each row of three has one zero byte to reach a
    // multiple of 4.
    EXPECT_EQ(Bytes(bmp.begin() + 1078, bmp.end()), (Bytes{0xFD, 0xFE, 0xFF, 0, 1, 2, 3, 0}));
}

TEST(Gp32ViewBitmap, WhatTheViewerWritesTheConverterReadsBack)
{
    TempDir dir;
    writeBytes(dir.file("pal.gp32"), countingPalette());
    writeBytes(dir.file("in.idx"), {1, 2, 3, 4, 5});
    ASSERT_EQ(runViewerWith({"--width", "5", "--palette", dir.file("pal.gp32"), dir.file("in.idx"),
                             dir.file("out.bmp")})
                  .status,
              0);
    Picture picture;
    ::testing::internal::CaptureStdout();
    // Both calls return true on failure; rows are read only if loading the headers went well.
    const bool failed = picture.loadBitmap(dir.file("out.bmp").c_str()) || picture.readRows();
    // The capture has to end before the assertion below, which may leave the test.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Loading a 5x1 8bits (256 colors) picture...\nReading palette...\n");
    ASSERT_FALSE(failed);
    EXPECT_TRUE(picture.palettized);
    // A row of 5 is stored as 8 bytes, but the loaded picture holds the pixels without the three
    // fill bytes.
    EXPECT_EQ(Bytes(picture.pixels.data(), picture.pixels.data() + picture.pixels.size()), (Bytes{1, 2, 3, 4, 5}));
    // The file's last word was 0xFFFF; the colour comes back as 0xFFFE because the flag is not
    // part of it.
    EXPECT_EQ(gp32PaletteColor(picture.palette[255]), 0xFFFEu);
}

TEST(Gp32ViewRunLength, PacketsDecodeToTheBytesTheyStandFor)
{
    // 0x7F announces 127 literal bytes, the longest literal packet.
    Bytes literal127{0x7F};
    Bytes counting127;
    for (unsigned i = 1; i <= 127; ++i)
        counting127.push_back(std::uint8_t(i));
    struct Case {
        Bytes packets;
        Bytes bytes;
    };
    // Below 0x80 the packet byte counts the literals that follow; from 0x80 up it stands for a run
    // of its value less 124. So 0x81 repeats 5 times and 0xFF 131 times, and 132 equal bytes take
    // a full run plus one literal.
    const Case cases[] = {
        {{}, {}},
        {{0x01, 0x05}, {0x05}},
        {{0x03, 0x01, 0x02, 0x03}, {0x01, 0x02, 0x03}},
        {{0x04, 7, 7, 7, 7}, {7, 7, 7, 7}},
        {{0x80, 7}, Bytes(4, 7)},
        {{0x81, 7}, Bytes(5, 7)},
        {{0xFF, 7}, Bytes(131, 7)},
        {{0xFF, 7, 0x01, 7}, Bytes(132, 7)},
        {{0xFF, 7, 0xC1, 7}, Bytes(200, 7)},
        {{0x01, 0x01, 0x80, 7, 0x01, 0x02}, {1, 7, 7, 7, 7, 2}},
        // A run may cross the end of a row: rows are not seen here.
        {{0x02, 1, 2, 0x81, 7, 0x01, 3}, {1, 2, 7, 7, 7, 7, 7, 3}},
        {literal127 + counting127 + Bytes{0x01, 0x80}, counting127 + Bytes{0x80}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decoded(c.packets), c.bytes) << c.packets.size();
}

TEST(Gp32ViewRunLength, FaultsAreFoundWhereTheyStart)
{
    using Problem = RunLengthCheck::Problem;
    struct Case {
        Bytes packets;
        Problem problem;
        // Offset of the first byte of the faulty packet. In 81 07 7F the run is whole and the
        // literal packet at 2 lacks its data, so the answer is 2.
        std::size_t offset;
    };
    const Case cases[] = {
        {{0x00}, Problem::zeroPacket, 0},
        {{0x01, 0x05, 0x00, 0x05}, Problem::zeroPacket, 2},
        {{0x81}, Problem::truncatedPacket, 0},
        {{0x03, 1, 2}, Problem::truncatedPacket, 0},
        {{0x81, 7, 0x7F}, Problem::truncatedPacket, 2},
        // Three runs of 131 pass a limit of 300 bytes at the third.
        {{0xFF, 7, 0xFF, 7, 0xFF, 7}, Problem::tooLong, 4},
    };
    for (const Case& c : cases) {
        // The limit of 300 matters to the last case alone: 131 + 131 = 262 fits, and the third run
        // would reach 393.
        const RunLengthCheck check = checkRunLength(c.packets.data(), c.packets.size(), 300);
        EXPECT_EQ(check.problem, c.problem) << c.packets.size();
        EXPECT_EQ(check.offset, c.offset) << c.packets.size();
    }
}

TEST(Gp32ViewRunLength, EncodedStreamIsDecodedBeforeItIsDrawn)
{
    TempDir dir;
    writeBytes(dir.file("pal.gp32"), countingPalette());
    writeBytes(dir.file("in.rle"), {0x02, 1, 2, 0x81, 7, 0x01, 3});
    const ViewerRun run = runViewerWith(
        {"--width", "4", "--palette", dir.file("pal.gp32"), "--rle", dir.file("in.rle"), dir.file("out.bmp")});
    ASSERT_EQ(run.status, 0) << run.errors;
    const Bytes bmp = readBytes(dir.file("out.bmp"));
    // Eight decoded bytes at width 4 give two rows, though the encoded file has only seven bytes:
    // the height comes from the decoded size.
    EXPECT_EQ(field32(bmp, 22), 2u);
    // The run of five 7s is split by the row end: the top row is 1 2 7 7, the bottom row 7 7 7 3,
    // and the bottom row is stored first.
    EXPECT_EQ(Bytes(bmp.begin() + 1078, bmp.end()), (Bytes{7, 7, 7, 3, 1, 2, 7, 7}));
}

TEST(Gp32ViewRefusals, BadInputEndsWithStatusOneAMessageAndNoBitmap)
{
    TempDir dir;
    const std::string pal = dir.file("pal.gp32");
    writeBytes(pal, countingPalette());
    // One byte short of the 512 that a palette needs, and below it one byte too many; the two are
    // refused with different messages.
    writeBytes(dir.file("short.pal"), Bytes(511, 0));
    writeBytes(dir.file("long.pal"), Bytes(513, 0));
    // Three 16-bit words, which fill a row of 3 but not rows of 2.
    writeBytes(dir.file("six.raw"), Bytes(6, 0));
    writeBytes(dir.file("odd.raw"), Bytes(5, 0));
    writeBytes(dir.file("empty"), {});
    writeBytes(dir.file("five.idx"), Bytes(5, 0));
    // The packet byte promises three literals and only two follow.
    writeBytes(dir.file("cut.rle"), {0x03, 1, 2});
    // A good one-byte literal packet comes first, so the zero packet byte is at offset 2.
    writeBytes(dir.file("zero.rle"), {0x01, 5, 0x00});
    // The cases share this name. As each must leave no file behind, a file found after a run comes
    // from that run, or from an earlier case that already failed.
    const std::string out = dir.file("out.bmp");
    // Follows complaints about the form of the command line, such as a missing name or an unknown
    // option. A width out of range or a bad file gets its message without this hint.
    const std::string try_help = "Try 'gp32view --help' for more information.\n";

    struct Case {
        std::vector<std::string> arguments;
        std::string errors;
    };
    // With no arguments at all, the missing width is reported before the missing names. The
    // argument after --width is taken as its value even when it starts with a dash, so -3 is
    // refused as a number and not as an unknown option.
    const Case cases[] = {
        {{}, "gp32view: --width is required: the picture's width in pixels\n" + try_help},
        {{dir.file("six.raw"), out}, "gp32view: --width is required: the picture's width in pixels\n" + try_help},
        {{"--width", "0", dir.file("six.raw"), out},
         "gp32view: --width wants a whole number of pixels from 1 to 2147483647, not '0'\n"},
        {{"--width", "abc", dir.file("six.raw"), out},
         "gp32view: --width wants a whole number of pixels from 1 to 2147483647, not 'abc'\n"},
        {{"--width=3x", dir.file("six.raw"), out},
         "gp32view: --width wants a whole number of pixels from 1 to 2147483647, not '3x'\n"},
        {{"--width", "-3", dir.file("six.raw"), out},
         "gp32view: --width wants a whole number of pixels from 1 to 2147483647, not '-3'\n"},
        {{"--width=", dir.file("six.raw"), out},
         "gp32view: --width wants a whole number of pixels from 1 to 2147483647, not ''\n"},
        {{"--width", "2147483648", dir.file("six.raw"), out},
         "gp32view: --width wants a whole number of pixels from 1 to 2147483647, not '2147483648'\n"},
        {{dir.file("six.raw"), out, "--width"}, "gp32view: --width wants a value\n" + try_help},
        {{"--width", "3", "--colour", dir.file("six.raw"), out}, "gp32view: unknown option '--colour'\n" + try_help},
        {{"--width", "3", dir.file("six.raw")}, "gp32view: no OUTPUT.bmp given\n" + try_help},
        {{"--width", "3"}, "gp32view: no INPUT and no OUTPUT.bmp given\n" + try_help},
        {{"--width", "3", dir.file("six.raw"), out, "extra"},
         "gp32view: one INPUT and one OUTPUT.bmp, but 'extra' comes after them\n" + try_help},
        {{"--width", "3", "--rle", dir.file("six.raw"), out},
         "gp32view: --rle is for index streams, which need --palette\n" + try_help},
        {{"--width", "3", dir.file("missing.raw"), out},
         "gp32view: cannot open '" + dir.file("missing.raw") + "': No such file or directory\n"},
        {{"--width", "3", dir.file("empty"), out}, "gp32view: '" + dir.file("empty") + "' holds no pixels\n"},
        {{"--width", "2", dir.file("odd.raw"), out},
         "gp32view: '" + dir.file("odd.raw") + "' holds 5 bytes, not a whole number of 16-bit GP32 words\n"},
        {{"--width", "2", dir.file("six.raw"), out},
         "gp32view: '" + dir.file("six.raw") + "' holds 3 pixels, not a whole number of rows of 2\n"},
        {{"--width", "2", "--palette", pal, dir.file("five.idx"), out},
         "gp32view: '" + dir.file("five.idx") + "' holds 5 pixels, not a whole number of rows of 2\n"},
        {{"--width", "5", "--palette", dir.file("missing.pal"), dir.file("five.idx"), out},
         "gp32view: cannot open '" + dir.file("missing.pal") + "': No such file or directory\n"},
        {{"--width", "5", "--palette", dir.file("short.pal"), dir.file("five.idx"), out},
         "gp32view: '" + dir.file("short.pal") + "' holds 511 bytes; a GP32 palette file holds 512 (256 colours)\n"},
        {{"--width", "5", "--palette", dir.file("long.pal"), dir.file("five.idx"), out},
         "gp32view: '" + dir.file("long.pal") + "' is too large: 513 bytes, at most 512\n"},
        {{"--width", "1", "--palette", pal, "--rle", dir.file("cut.rle"), out},
         "gp32view: '" + dir.file("cut.rle") + "': the packet at offset 0 is cut short by the end of the file\n"},
        {{"--width", "1", "--palette", pal, "--rle", dir.file("zero.rle"), out},
         "gp32view: '" + dir.file("zero.rle") + "': packet byte 0 at offset 2; a run-length stream has none\n"},
    };
    for (const Case& c : cases) {
        const ViewerRun run = runViewerWith(c.arguments);
        EXPECT_EQ(run.status, 1) << c.errors;
        EXPECT_EQ(run.errors, c.errors);
        // Complaints go to the error stream only.
        EXPECT_EQ(run.output, "");
        EXPECT_FALSE(std::filesystem::exists(out)) << c.errors;
    }
}

TEST(Gp32ViewRefusals, InputsTooLargeForABitmapAreRefusedBeforeTheyAreRead)
{
    TempDir dir;
    writeBytes(dir.file("pal.gp32"), countingPalette());
    // Sparse files: only their length is looked at.
    const std::string raw = dir.file("huge.raw");
    // Has a higher limit than the raw file, because an index stays one byte in the bitmap while a
    // 2-byte raw word grows to 4.
    const std::string indices = dir.file("huge.idx");
    writeBytes(raw, {});
    writeBytes(indices, {});
    // One byte past the limit. The pixel data may take 2147483647 bytes and a raw picture doubles
    // in size, so the input may have 1073741823.
    std::filesystem::resize_file(raw, largestPixelDataBytes / 2 + 1);
    // One byte past the limit again: an index stream may be as long as the pixel data itself.
    std::filesystem::resize_file(indices, largestPixelDataBytes + 1);
    const ViewerRun rawRun = runViewerWith({"--width", "1", raw, dir.file("out.bmp")});
    EXPECT_EQ(rawRun.status, 1);
    EXPECT_EQ(rawRun.errors, "gp32view: '" + raw + "' is too large: 1073741824 bytes, at most 1073741823\n");
    const ViewerRun indexRun =
        runViewerWith({"--width", "1", "--palette", dir.file("pal.gp32"), indices, dir.file("out.bmp")});
    EXPECT_EQ(indexRun.status, 1);
    EXPECT_EQ(indexRun.errors, "gp32view: '" + indices + "' is too large: 2147483648 bytes, at most 2147483647\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.bmp")));
}

TEST(Gp32ViewRefusals, SizeOfTheStoredRowsIsWhatCounts)
{
    // 32-bit rows have no fill; 8-bit rows are padded to 4 bytes.
    EXPECT_EQ(storedPixelBytes(536870911, 1, 32), 2147483644u);
    // 536870911 * 4 = 2147483644, the largest multiple of 4 within the limit of 2147483647. Width
    // and height may change places, as these rows have no fill.
    EXPECT_EQ(storedPixelBytes(1, 536870911, 32), 2147483644u);
    // One pixel more gives 2147483648, just past the limit, so the result must not wrap at 32
    // signed bits.
    EXPECT_GT(storedPixelBytes(536870912, 1, 32), largestPixelDataBytes);
    // A row of 5 is padded to 8, and three rows make 24.
    EXPECT_EQ(storedPixelBytes(5, 3, 8), 24u);
    EXPECT_EQ(storedPixelBytes(2147483644, 1, 8), 2147483644u);
    // The width itself is within the limit, but padding takes the row to 2147483648.
    EXPECT_GT(storedPixelBytes(2147483645, 1, 8), largestPixelDataBytes);
    // A row of one pixel still takes 4 bytes, so this height reaches 2147483648 with far fewer
    // pixels.
    EXPECT_GT(storedPixelBytes(1, 536870912, 8), largestPixelDataBytes);
}

TEST(Gp32ViewRefusals, OutputThatCannotBeWrittenFails)
{
    TempDir dir;
    // Two words, one full row at width 2, so the input is good and the failure must come from the
    // output.
    writeBytes(dir.file("in.raw"), Bytes(4, 0));
    // The folder does not exist, so creating the file fails.
    const std::string target = dir.file("no-such-folder/out.bmp");
    const ViewerRun run = runViewerWith({"--width", "2", dir.file("in.raw"), target});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "gp32view: cannot create '" + target + "': No such file or directory\n");

    // /dev/full can be opened, but writes to it fail for lack of space. This reaches the failure
    // after opening, which the missing folder cannot. The skip comes after the first half, whose
    // checks have run by then.
    if (!fullDeviceOpens())
        GTEST_SKIP() << "no /dev/full here";
    const ViewerRun full = runViewerWith({"--width", "2", dir.file("in.raw"), "/dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.errors, "gp32view: could not write all of '/dev/full': No space left on device\n");
}

TEST(Gp32ViewOptions, UsualFormsOfTheCommandLine)
{
    // After -- nothing is an option any more, so both names may begin with a dash. Both ways to
    // give a value appear: joined with an equals sign and as the next argument.
    const char* argv[] = {"gp32view", "--palette=p.pal", "--rle", "--width", "320", "--", "-in", "-out.bmp"};
    ViewerOptions options;
    // The count covers the program name too and must match the array above.
    ASSERT_EQ(parseViewerOptions(8, argv, options), ViewerRequest::convert);
    EXPECT_EQ(options.width, 320);
    EXPECT_STREQ(options.paletteName, "p.pal");
    EXPECT_TRUE(options.runLength);
    EXPECT_STREQ(options.inputName, "-in");
    EXPECT_STREQ(options.outputName, "-out.bmp");

    for (const char* help : {"--help", "-h"}) {
        // The width of 0 would be refused on its own, but a request for help wins even when it
        // comes after a bad value.
        const ViewerRun run = runViewerWith({"--width", "0", help});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, viewerUsageText());
        EXPECT_EQ(run.errors, "");
    }
    const std::string usage = viewerUsageText();
    // Steps through the usage text line by line: end is set in the condition, and the next line
    // starts one past the newline. Each line must stay below 80 characters to fit a usual
    // terminal.
    for (std::size_t start = 0, end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LT(end - start, 80u) << usage.substr(start, end - start);

    const ViewerRun version = runViewerWith({"--version"});
    EXPECT_EQ(version.status, 0);
    // The version macro is joined to its neighbours at compile time, so it must be a string
    // literal.
    EXPECT_EQ(version.output, "gp32view " GP32CONV_VERSION "\n");
}

namespace {

// A picture as the converter's loader sees it, with the text that the loader printed on the way.
struct Drawn {
    Picture picture;
    std::string announce;
};

// Loads a bitmap or a PNG through the same calls. A failure is recorded without stopping, so the
// caller still gets a Drawn back.
Drawn loadDrawn(const std::string& path)
{
    Drawn drawn;
    ::testing::internal::CaptureStdout();
    const bool failed = drawn.picture.loadBitmap(path.c_str()) || drawn.picture.readRows();
    // Ends the capture before the check, so that the failure message can show what the loader
    // said.
    drawn.announce = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(failed) << drawn.announce;
    return drawn;
}

// Makes a vector of the pixel buffer, so that two pictures can be compared and printed by one
// macro.
Bytes bytesOf(const Picture& picture)
{
    return Bytes(picture.pixels.data(), picture.pixels.data() + picture.pixels.size());
}

}  // namespace

// A PNG of the same input is, once read back, the very picture its bitmap is.
TEST(Gp32ViewPng, APngNameGivesAPngOfThePictureTheBitmapHolds)
{
    TempDir dir;
    // Flagged and unflagged words are mixed, so the alpha of the PNG is tested with both of its
    // values.
    writeBytes(dir.file("in.raw"), littleEndianWords({0xF801, 0x07C0, 0x003F, 0x0843, 0xFFFE, 0x0001}));
    writeBytes(dir.file("pal.gp32"), countingPalette());
    writeBytes(dir.file("in.idx"), {1, 2, 3, 250, 251, 255});
    struct Case {
        std::vector<std::string> input;
        std::uint8_t colorType;
    };
    // The same number of pixels gives 3x2 for the raw words and 2x3 for the indices, so swapped
    // dimensions would show. The last field is the PNG colour type: 6 for true colour with alpha,
    // 3 for a palette.
    const Case cases[] = {
        {{"--width", "3", dir.file("in.raw")}, 6},
        {{"--width", "2", "--palette", dir.file("pal.gp32"), dir.file("in.idx")}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.back());
        // Three command lines that differ only in the output name, which alone decides the format.
        std::vector<std::string> toBitmap = c.input, toPng = c.input, toUpperPng = c.input;
        toBitmap.push_back(dir.file("out.bmp"));
        toPng.push_back(dir.file("out.png"));
        toUpperPng.push_back(dir.file("OUT.PNG"));
        ASSERT_EQ(runViewerWith(toBitmap).status, 0);
        const ViewerRun pngRun = runViewerWith(toPng);
#if !defined(GP32CONV_HAVE_PNG)
        EXPECT_EQ(pngRun.status, 1);
        EXPECT_EQ(pngRun.errors, "gp32view: cannot write '" + dir.file("out.png") +
                                     "': this gp32view was built without PNG support; name a .bmp output\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.png")));
        // A build without PNG support has no file to compare, so the case ends with the refusal.
        continue;
#endif
        ASSERT_EQ(pngRun.status, 0) << pngRun.errors;
        ASSERT_EQ(runViewerWith(toUpperPng).status, 0);
        // The ending counts in capitals as well.
        for (const char* name : {"out.png", "OUT.PNG"}) {
            const Bytes png = readBytes(dir.file(name));
            // Signature (8 bytes) and header chunk (25) make 33, so the two header bytes read
            // below exist.
            ASSERT_GT(png.size(), 33u);
            EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
            EXPECT_EQ(png[24], 8) << "bit depth";
            EXPECT_EQ(png[25], c.colorType);
        }
        const Drawn fromBitmap = loadDrawn(dir.file("out.bmp"));
        const Drawn fromPng = loadDrawn(dir.file("out.png"));
        // The text includes the picture's size and depth, so this compares the dimensions too.
        EXPECT_EQ(fromPng.announce, fromBitmap.announce);
        EXPECT_EQ(fromPng.picture.bitsPerPixel, fromBitmap.picture.bitsPerPixel);
        EXPECT_EQ(bytesOf(fromPng.picture), bytesOf(fromBitmap.picture));
        if (c.colorType == 3) {
            for (int i = 0; i < paletteEntryCount; ++i) {
                const PaletteEntry& a = fromPng.picture.palette[i];
                const PaletteEntry& b = fromBitmap.picture.palette[i];
                // Compares whole entries, the reserved byte included. The extra parentheses keep
                // the macro from splitting its arguments at the commas within the braces.
                ASSERT_EQ((Bytes{a.blue, a.green, a.red, a.reserved}), (Bytes{b.blue, b.green, b.red, b.reserved}))
                    << i;
            }
            // No transparent index was asked for, so the palette must come without alpha.
            EXPECT_EQ(fromPng.picture.paletteAlpha, nullptr);
        }
    }
}

TEST(Gp32ViewPng, OnlyANameEndingInDotPngIsAPng)
{
    TempDir dir;
    writeBytes(dir.file("in.raw"), littleEndianWords({0xF801}));
    // Near misses: .png followed by another ending, no dot, a cut ending, and the bare word
    // without a dot.
    for (const char* name : {"out.png.bmp", "outpng", "out.pn", "png", "out.png.gp32"}) {
        const ViewerRun run = runViewerWith({"--width", "1", dir.file("in.raw"), dir.file(name)});
        ASSERT_EQ(run.status, 0) << run.errors;
        const Bytes written = readBytes(dir.file(name));
        // Stops a failed or empty output here, before its first two bytes are read.
        ASSERT_GE(written.size(), 2u);
        EXPECT_EQ(written[0], 'B') << name;
        EXPECT_EQ(written[1], 'M') << name;
    }
}
