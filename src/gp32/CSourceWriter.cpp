// The C source array of 5-6-5 colour values, laid out sixteen values a line.
#include "gp32/CSourceWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gp32/CSourceText.h"
#include "gp32/OutputFile.h"
#include "gp32/PixelEncoder.h"
#include "gp32/PixelRuns.h"

namespace {

// Pixels encoded at once: a whole number of lines, so that every block but
// the last of a row ends a line and the next one starts with the tab.
constexpr std::size_t blockLines = 64;
constexpr std::size_t blockPixels = blockLines * cSourceValuesPerLine;
constexpr std::size_t blockBytes = cSourceTextBytes(blockPixels);
static_assert(blockBytes <= OutputFile::bufferBytes, "a block must fit the output buffer");

// Room for "/* 18446744073709551615 */\n".
constexpr std::size_t rowCommentBytes = 32;

// "/* r */\n"; a 1-pixel-wide picture has one of these per pixel, hence no printf.
std::size_t putRowComment(std::uint8_t* at, std::size_t row)
{
    char digits[24];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + row % 10);
        row /= 10;
    } while (row != 0);
    std::uint8_t* end = at;
    *end++ = '/';
    *end++ = '*';
    *end++ = ' ';
    while (count > 0)
        *end++ = static_cast<std::uint8_t>(digits[--count]);
    std::memcpy(end, " */\n", 4);
    return static_cast<std::size_t>(end + 4 - at);
}

void writeText(OutputFile& out, const char* text)
{
    out.write(text, std::strlen(text));
}

void writeHeader(OutputFile& out, std::int32_t width, std::int32_t height, const char* name)
{
    writeText(out, "/* converted by Vop's converter */\n");
    char size[48];
    const int length = std::snprintf(size, sizeof size, "/* %d x %d */\n\n", width, height);
    out.write(size, static_cast<std::size_t>(length));
    // The name may be of any length; it goes through as it stands.
    writeText(out, "unsigned short ");
    writeText(out, name);
    writeText(out, "[ ] =\n{\n");
}

}  // namespace

bool saveCSource(const char* path, const char* name, PictureView& view)
{
    OutputFile out;
    if (out.create(path, OutputFile::Mode::text))
        return true;
    writeHeader(out, view.width(), view.height(), name);

    const PixelEncoder<Rgb565Encoding> encoder(view.format());
    const std::size_t columns = static_cast<std::size_t>(view.width());
    const std::size_t pixelBytes = static_cast<std::size_t>(view.format().bytesPerPixel);
    Rgb565 values[blockPixels];
    std::size_t row = 0;
    auto writeRows = [&](const RowBlock& block) {
        for (std::size_t k = 0; k < block.count; ++k, ++row) {
            const std::uint8_t* pixels = block.first + static_cast<std::ptrdiff_t>(k) * block.stride;
            out.commit(putRowComment(out.room(rowCommentBytes), row));
            for (std::size_t done = 0; done < columns; done += blockPixels) {
                const std::size_t count = std::min(blockPixels, columns - done);
                encoder.encode(pixels + done * pixelBytes, count,
                               [&values](std::size_t i, Rgb565 value) { values[i] = value; });
                out.commit(putValueLines(out.room(blockBytes), values, count));
            }
        }
    };
    if (forEachBlock(view, [&] { return !out.failed(); }, writeRows)) {
        out.discard();
        return true;
    }
    writeText(out, "};");
    return out.finish();
}
