// The viewer's output file: buffered, with complaints on standard error.
#pragma once

#include "files/BufferedWriter.h"

class BufferedFile : public BufferedWriter {
public:
    BufferedFile();
};
