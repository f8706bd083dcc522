// Whole runs of gp32pal in this process, capturing what it prints.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gp32pal/PaletteBuilderRun.h"
#include "support/TestSupport.h"

inline RunResult runPaletteBuilderWith(const std::vector<std::string>& arguments)
{
    std::vector<const char*> argv{"gp32pal"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    ::testing::internal::CaptureStdout();
    const int status = runPaletteBuilder(int(argv.size()), argv.data());
    return {status, ::testing::internal::GetCapturedStdout()};
}
