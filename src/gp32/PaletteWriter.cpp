// The 512-byte GP32 palette file.
#include "gp32/PaletteWriter.h"

#include <cstdio>

#include "gp32/OutputFile.h"
#include "messages/Messages.h"

namespace {

// All 256 entries, also those past colorCount: the console's palette has 256
// slots and the file fills every one.
void paletteWords(const PaletteEntry* palette, Gp32Color (&words)[paletteEntryCount])
{
    // Reads 256 entries whatever the picture uses, so `palette` must point to a full table, not
    // one cut to its colour count.
    for (int index = 0; index < paletteEntryCount; ++index)
        words[index] = gp32PaletteColor(palette[index]);
}

}  // namespace

bool writeGp32PaletteFile(const char* path, const Gp32Color (&words)[paletteEntryCount])
{
    constexpr std::size_t fileBytes = 2 * paletteEntryCount;
    std::uint8_t bytes[fileBytes];
    for (int index = 0; index < paletteEntryCount; ++index) {
        // Splitting by value, not copying memory, keeps the file the same on any machine: 0x1234
        // is stored as 0x34, 0x12.
        bytes[2 * index] = static_cast<std::uint8_t>(words[index]);
        bytes[2 * index + 1] = static_cast<std::uint8_t>(words[index] >> 8);
    }
    OutputFile out;
    // True means failure here, so it is passed straight up and nothing is written.
    if (out.create(path, OutputFile::Mode::binary))
        return true;
    out.write(bytes, fileBytes);
    return out.finish();
}

bool saveGp32PaletteFile(const char* path, const Gp32Color (&words)[paletteEntryCount])
{
    messages::savingPalette(path);
    return writeGp32PaletteFile(path, words);
}

bool savePalette(const char* path, const PaletteEntry* palette)
{
    messages::savingPalette(path);
    // Goes through the writer that prints no announcement, so the message above appears once.
    return writeGp32Palette(path, palette);
}

bool writeGp32Palette(const char* path, const PaletteEntry* palette)
{
    // Left unset because paletteWords() assigns every element before the write.
    Gp32Color words[paletteEntryCount];
    paletteWords(palette, words);
    return writeGp32PaletteFile(path, words);
}
