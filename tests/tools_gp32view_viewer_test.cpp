// gp32view's run: every input it refuses, before reading what is too large,
// and every output it cannot write, each with status 1, its message and no
// bitmap.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gp32view/BitmapWriter.h"
#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"
#include "support/ViewerSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

}  // namespace

TEST(Gp32ViewRefusals, BadInputEndsWithStatusOneAMessageAndNoBitmap)
{
    TempDir dir;
    const std::string pal = dir.file("pal.gp32");
    writeBytes(pal, countingPalette());
    // One byte under and one byte over the 512 bytes of a palette, 256 colours of two bytes each.
    writeBytes(dir.file("short.pal"), Bytes(511, 0));
    writeBytes(dir.file("long.pal"), Bytes(513, 0));
    // Six bytes are three 16-bit pixels: one full row at width 3, so the cases with that width
    // fail for their arguments alone, but a row and a half at width 2.
    writeBytes(dir.file("six.raw"), Bytes(6, 0));
    writeBytes(dir.file("odd.raw"), Bytes(5, 0));
    writeBytes(dir.file("empty"), {});
    // An index takes one byte, so these are five pixels. Width 5 fits them exactly and leaves the
    // palette as the only fault; width 2 leaves one pixel over.
    writeBytes(dir.file("five.idx"), Bytes(5, 0));
    // The packet that 0x03 opens needs more than the two bytes left after it, so the message names
    // offset 0, where the packet starts.
    writeBytes(dir.file("cut.rle"), {0x03, 1, 2});
    // The first packet, 0x01 with its 5, is complete, so reading reaches the zero at offset 2 and
    // the message names that place.
    writeBytes(dir.file("zero.rle"), {0x01, 5, 0x00});
    const std::string out = dir.file("out.bmp");
    // Ends the messages about the form of the command line. A width that is out of range or no
    // number, and every fault in a file, is reported without it.
    const std::string try_help = "Try 'gp32view --help' for more information.\n";

    struct Case {
        std::vector<std::string> arguments;
        std::string errors;
    };
    // The expected texts also fix which fault is named first: with no arguments at all, the
    // missing width is reported and not the missing names. The width cases stand at both ends of
    // the range: 0 is just below 1, and 2147483648 is one more than the largest, 2147483647.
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
        // The expected message doubles as the label of a failed check, since the loop would not
        // otherwise show which case it was in.
        EXPECT_EQ(run.status, 1) << c.errors;
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(run.output, "");
        // Every case shares this one output name, so a bitmap left behind by one case would make
        // the later ones fail as well.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.errors;
    }
}

TEST(Gp32ViewRefusals, InputsTooLargeForABitmapAreRefusedBeforeTheyAreRead)
{
    TempDir dir;
    writeBytes(dir.file("pal.gp32"), countingPalette());
    // Sparse files: only their length is looked at.
    const std::string raw = dir.file("huge.raw");
    const std::string indices = dir.file("huge.idx");
    // resize_file needs a file that exists, so both are created empty first.
    writeBytes(raw, {});
    writeBytes(indices, {});
    // Each file is one byte over its own limit. With 2147483647 as the largest pixel data, the
    // division drops the half: 1073741823, plus 1 is 1073741824. Raw words may fill only half as
    // many bytes as indices, whose file gets 2147483648.
    std::filesystem::resize_file(raw, largestPixelDataBytes / 2 + 1);
    std::filesystem::resize_file(indices, largestPixelDataBytes + 1);
    // Width 1 divides any number of pixels, and 1073741824 bytes are a whole number of words, so
    // the size is the only reason left to refuse the file.
    const ViewerRun rawRun = runViewerWith({"--width", "1", raw, dir.file("out.bmp")});
    EXPECT_EQ(rawRun.status, 1);
    EXPECT_EQ(rawRun.errors, "gp32view: '" + raw + "' is too large: 1073741824 bytes, at most 1073741823\n");
    const ViewerRun indexRun =
        runViewerWith({"--width", "1", "--palette", dir.file("pal.gp32"), indices, dir.file("out.bmp")});
    EXPECT_EQ(indexRun.status, 1);
    EXPECT_EQ(indexRun.errors, "gp32view: '" + indices + "' is too large: 2147483648 bytes, at most 2147483647\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.bmp")));
}

TEST(Gp32ViewRefusals, OutputThatCannotBeWrittenFails)
{
    TempDir dir;
    // Four bytes are two pixels, one full row at width 2. The input is good, so both runs below
    // can fail only at the output.
    writeBytes(dir.file("in.raw"), Bytes(4, 0));
    // The folder is not there, and the expected error shows that the tool does not create it.
    const std::string target = dir.file("no-such-folder/out.bmp");
    const ViewerRun run = runViewerWith({"--width", "2", dir.file("in.raw"), target});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "gp32view: cannot create '" + target + "': No such file or directory\n");

    // The skip returns from the test here, but the checks above have already run and a failure
    // among them still counts.
    if (!fullDeviceOpens())
        GTEST_SKIP() << "no /dev/full here";
    // /dev/full opens normally and fails on writing with "No space left on device", so this run
    // gets past the creation that stopped the one above and reaches the other message.
    const ViewerRun full = runViewerWith({"--width", "2", dir.file("in.raw"), "/dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.errors, "gp32view: could not write all of '/dev/full': No space left on device\n");
}
