// The index stream, plain or run-length encoded.
#include "gp32/IndexedWriter.h"

#include <cstdio>

#include "gp32/OutputFile.h"
#include "gp32/PixelRuns.h"
#include "gp32/RunLengthEncoder.h"

bool writeIndexStream(const char* path, const std::uint8_t* indices, std::size_t count, bool runLength)
{
    OutputFile out;
    if (out.create(path, OutputFile::Mode::binary))
        return true;
    if (runLength) {
        runlength::StreamEncoder<OutputFile> encoder(out);
        encoder.add(indices, count);
        encoder.finish();
    } else if (count > 0) {
        out.write(indices, count);
    }
    return out.finish();
}

bool saveIndexed(const char* path, bool runLength, PictureView& view)
{
    OutputFile out;
    if (out.create(path, OutputFile::Mode::binary))
        return true;
    // One byte per pixel: the row bytes are the indices. Packets run on
    // across row ends, so the encoder is fed the rows one after another.
    runlength::StreamEncoder<OutputFile> encoder(out);
    auto writeIndices = [&](const std::uint8_t* bytes, std::size_t count) {
        if (runLength)
            encoder.add(bytes, count);
        else
            out.write(bytes, count);
    };
    if (forEachBlock(view, [&] { return !out.failed(); },
                     [&](const RowBlock& block) { forEachRun(block, view.rowBytes(), view.rowBytes(), writeIndices); })) {
        out.discard();
        return true;
    }
    if (runLength)
        encoder.finish();
    return out.finish();
}
