// The viewer's command line.
#pragma once

#include <cstdint>

struct ViewerOptions {
    std::int32_t width = 0;              // --width N: pixels per row, from 1
    const char* paletteName = nullptr;   // --palette FILE: the input is an index stream
    bool runLength = false;              // --rle: the index stream is run-length encoded
    bool transparentZero = false;        // --transparent-zero: index 0 is drawn transparent
    const char* inputName = nullptr;
    const char* outputName = nullptr;
};

enum class ViewerRequest { convert, help, version, badCommandLine };

// Scans argv[1..argc-1]. A bad command line has been reported on standard
// error when this returns.
ViewerRequest parseViewerOptions(int argc, const char* const argv[], ViewerOptions& options);

// The text printed for --help.
const char* viewerUsageText();
