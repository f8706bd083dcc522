// gp32view's command line: the usual forms, --help and --version.
#include <gtest/gtest.h>

#include <string>

#include "gp32view/ViewerOptions.h"
#include "support/ViewerSupport.h"

TEST(Gp32ViewOptions, UsualFormsOfTheCommandLine)
{
    // The count 8 passed below is the length of this array. After "--" the two names are taken as
    // names even though they begin with '-'.
    const char* argv[] = {"gp32view", "--palette=p.pal", "--rle", "--width", "320", "--", "-in", "-out.bmp"};
    ViewerOptions options;
    ASSERT_EQ(parseViewerOptions(8, argv, options), ViewerRequest::convert);
    EXPECT_EQ(options.width, 320);
    EXPECT_STREQ(options.paletteName, "p.pal");
    EXPECT_TRUE(options.runLength);
    EXPECT_STREQ(options.inputName, "-in");
    EXPECT_STREQ(options.outputName, "-out.bmp");

    // A width of 0 is refused in a real run, yet help still wins here, with status 0 and nothing
    // on the error stream.
    for (const char* help : {"--help", "-h"}) {
        const ViewerRun run = runViewerWith({"--width", "0", help});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, viewerUsageText());
        EXPECT_EQ(run.errors, "");
    }
    const std::string usage = viewerUsageText();
    // `end` is the newline's own position, so a line may have at most 79 characters.
    for (std::size_t start = 0, end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LT(end - start, 80u) << usage.substr(start, end - start);

    const ViewerRun version = runViewerWith({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "gp32view " GP32CONV_VERSION "\n");
}
