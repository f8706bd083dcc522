// The converter's output files: buffered, with its own complaints on
// standard output.
#pragma once

#include "gp32/BufferedWriter.h"

class OutputFile : public BufferedWriter {
public:
    OutputFile();
};
