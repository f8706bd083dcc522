// The index stream of a palettized picture, plain or run-length encoded.
#include <cstdio>

#include "console/Console.h"
#include "gp32/OutputFile.h"
#include "gp32/RunLengthEncoder.h"
#include "picture/Picture.h"

bool Picture::saveIndexed(const char* path, bool runLength) const
{
    OutputFile out;
    if (!out.open(path, OutputFile::Mode::binary))
        return true;
    if (!palettized) {
        // The converter does not reduce colours. A 24-bit picture is the
        // usual case and needs no second complaint; any other depth does.
        if (bitsPerPixel != 24)
            say("ERREUR : 01254 !\n\n");
        out.close();
        return true;
    }
    // The bytes the buffer holds, not width x height: a picture of depth 0
    // holds none, whatever its dimensions.
    const std::size_t size = pixels.size();
    if (size > 0) {
        if (runLength)
            runlength::encode(pixels.data(), size, out);
        else
            out.write(pixels.data(), size);
    }
    return !out.close();
}
