// The 512-byte GP32 palette file.
#include <cstdio>

#include "console/Console.h"
#include "gp32/ColorEncoding.h"
#include "gp32/OutputFile.h"
#include "picture/Picture.h"

bool Picture::savePalette(const char* path) const
{
    if (!palettized) {
        say("Can't save palette...\n");
        return true;
    }
    say("Saving GP32 palette file '%s'...\n", path);
    return writeGp32Palette(path);
}

bool Picture::writeGp32Palette(const char* path) const
{
    // All 256 entries, also those past colorCount: the console's palette has
    // 256 slots and the file fills every one.
    constexpr std::size_t fileBytes = 2 * paletteEntryCount;
    std::uint8_t words[fileBytes] = {};
    if (palette) {
        for (int index = 0; index < paletteEntryCount; ++index) {
            const Gp32Color word = gp32PaletteColor(palette[index]);
            words[2 * index] = static_cast<std::uint8_t>(word);
            words[2 * index + 1] = static_cast<std::uint8_t>(word >> 8);
        }
    }
    OutputFile out;
    if (!out.open(path, OutputFile::Mode::binary))
        return true;
    out.write(words, fileBytes);
    return !out.close();
}
