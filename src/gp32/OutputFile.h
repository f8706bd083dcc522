// The converter's output files: buffered, with its own complaints on
// standard output.
#pragma once

#include "files/BufferedWriter.h"

class OutputFile : public BufferedWriter {
public:
    OutputFile();
};
