// The one picture of a run: its stored pixels, palette and dimensions, and
// the orientation in which they are to be written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "files/SourceFile.h"
#include "picture/Orientation.h"
#include "picture/PixelBuffer.h"
#include "picture/PixelFormat.h"
#include "picture/RowSource.h"


// Operations that can fail return true on failure, after printing their own
// message on standard output.
struct Picture {
    // The stored rows one after another with no gap, in the order the file
    // stores them (bottom row first for an ordinary bitmap); how their bytes
    // give colours is in format().
    PixelBuffer pixels;
    // 256 entries exactly when `palettized`, whatever `colorCount` says.
    std::unique_ptr<PaletteEntry[]> palette;
    // 256 alpha values, one per palette entry, only for a source that gives
    // its palette transparency (a PNG with a tRNS chunk); without them every
    // entry is opaque.
    std::unique_ptr<std::uint8_t[]> paletteAlpha;
    // The dimensions as the picture is to be written: a quarter turn swaps them.
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerPixel = 0;
    std::int32_t bytesPerPixel = 0;
    std::int32_t colorCount = 0;  // only for the loading message
    bool palettized = false;
    // Where the channels lie in the words of a 16-bit picture, and how the
    // words of a 32-bit one are read.
    WordChannels wordChannels = WordChannels::fiveFiveFive();
    Words32 words32 = Words32::blueGreenRedAlpha;
    // How the output is laid over the stored rows; the flips and turns change
    // only this, and the writers take the rows through it.
    Orientation orientation;
    // Rows that a reader left in the source (the rows of a plain bitmap stay
    // in its file, which stays open) are read a block at a time, in the order
    // the output wants them, while it is written: `pixels` is then empty.
    // readRows() takes them in whole.
    std::unique_ptr<RowsInSource> rowsInSource;
    // The name the picture was loaded from, for the messages.
    const char* sourceName = nullptr;

    // Reads a bitmap or a PNG; true when it cannot be read or is refused.
    [[nodiscard]] bool loadBitmap(const char* path);
    // The two halves of it, for a caller that looks at the first bytes of
    // the source itself before it is read as a picture (a pipe can be read
    // only once): opening, with the source's messages, a stream read as far
    // as `extent` says (pictureStreamExtent for a picture alone), and
    // reading from the opened source, which a reader may take over.
    [[nodiscard]] static bool openSource(SourceFile& source, const char* path, StreamExtent extent);
    [[nodiscard]] bool loadOpened(SourceFile& source, const char* path);

    // True while the rows are still in the source file.
    bool rowsInFile() const { return rowsInSource != nullptr; }
    // Reads rows left in the file into `pixels`; nothing to do otherwise.
    // True when they could not be had (message printed).
    [[nodiscard]] bool readRows();
    // Makes every stored row available at once, as a transposing orientation
    // needs them: rows left in a file that can be mapped stay there, mapped;
    // others are read in. True when they could not be had (message printed).
    [[nodiscard]] bool holdAllRows();

    void flipX();
    void flipY();
    void rotateLeft();
    void rotateRight();

    // The dimensions of the stored rows.
    std::int32_t storedWidth() const { return orientation.transposed ? height : width; }
    std::int32_t storedHeight() const { return orientation.transposed ? width : height; }

    PixelFormat format() const
    {
        return PixelFormat{bitsPerPixel, bytesPerPixel, palette.get(), wordChannels, words32, paletteAlpha.get()};
    }
    std::size_t pixelCount() const
    {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    // The bytes of one row, as stored.
    std::size_t rowBytes() const
    {
        return static_cast<std::size_t>(storedWidth()) * static_cast<std::size_t>(bytesPerPixel);
    }
};
