/*
 * Compares argv[1] alone with the two spellings and prints the reply through say().
 * statusOfAnswer() belongs after that, because it judges stdout as a whole.
 */
#include "driver/HelpAndVersion.h"

#include <cstdio>
#include <cstring>

#include "console/Console.h"

#ifndef GP32CONV_VERSION
#error "GP32CONV_VERSION comes from the project version in CMakeLists.txt"
#endif

FirstArgument answerHelpOrVersion(int argc, const char* const argv[], const char* program, const char* usage)
{
    if (argc < 2)
        return FirstArgument::other;
    if (std::strcmp(argv[1], "--help") == 0) {
        say("%s", usage);
        return FirstArgument::helpOrVersion;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        say("%s " GP32CONV_VERSION "\n", program);
        return FirstArgument::helpOrVersion;
    }
    return FirstArgument::other;
}

int statusOfAnswer()
{
    // Buffered text may fail only when flushed, so the flush comes first.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
