// The index stream, plain or run-length encoded.
#include <cstdio>

#include "console/Console.h"
#include "gp32/IndexedFiles.h"
#include "gp32/OutputFile.h"
#include "gp32/RunLengthEncoder.h"

bool writeIndexStream(const char* path, const std::uint8_t* indices, std::size_t count, bool runLength)
{
    OutputFile out;
    if (out.create(path, OutputFile::Mode::binary))
        return true;
    if (count > 0) {
        if (runLength)
            runlength::encode(indices, count, out);
        else
            out.write(indices, count);
    }
    return out.finish();
}

bool Picture::saveIndexed(const char* path, bool runLength) const
{
    if (!palettized) {
        // A picture without a palette reaches this point only when none could
        // be built for it. A 24-bit picture is the usual case and needs no
        // second complaint; any other depth does. The output is begun all the
        // same, so that a target that cannot be made still says so; dropped,
        // it leaves an old target as it was instead of an empty file that
        // make would take as up to date.
        OutputFile out;
        if (out.create(path, OutputFile::Mode::binary))
            return true;
        if (bitsPerPixel != 24)
            say("ERREUR : 01254 !\n\n");
        out.discard();
        return true;
    }
    // The bytes the buffer holds, not width x height: a picture of depth 0
    // holds none, whatever its dimensions.
    return writeIndexStream(path, pixels.data(), pixels.size(), runLength);
}
