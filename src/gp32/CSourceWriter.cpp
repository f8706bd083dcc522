// The C source array of 5-6-5 colour values, laid out sixteen values a line.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gp32/OutputFile.h"
#include "gp32/PixelEncoder.h"

namespace {

constexpr char hexDigits[16] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};

constexpr std::size_t valuesPerLine = 16;
constexpr std::size_t valueBytes = 8;  // "0xF800, "
constexpr std::size_t lineBytes = 1 + valuesPerLine * valueBytes + 1;

// Pixels encoded at once: a whole number of lines, so that every block but
// the last of a row ends a line and the next one starts with the tab.
constexpr std::size_t blockLines = 64;
constexpr std::size_t blockPixels = blockLines * valuesPerLine;
constexpr std::size_t blockBytes = blockLines * lineBytes;
static_assert(blockBytes <= OutputFile::bufferBytes, "a block must fit the output buffer");

// Room for "/* 18446744073709551615 */\n".
constexpr std::size_t rowCommentBytes = 32;

inline std::uint8_t* putValue(std::uint8_t* at, Rgb565 value)
{
    at[0] = '0';
    at[1] = 'x';
    at[2] = static_cast<std::uint8_t>(hexDigits[value >> 12]);
    at[3] = static_cast<std::uint8_t>(hexDigits[(value >> 8) & 15u]);
    at[4] = static_cast<std::uint8_t>(hexDigits[(value >> 4) & 15u]);
    at[5] = static_cast<std::uint8_t>(hexDigits[value & 15u]);
    at[6] = ',';
    at[7] = ' ';
    return at + valueBytes;
}

// The text of `count` values that start a line (column counter 0): a tab
// before every sixteen, a line end after every full sixteen. A last partial
// line gets no line end, so what follows goes on the same line.
std::size_t putValues(std::uint8_t* at, const Rgb565* values, std::size_t count)
{
    std::uint8_t* end = at;
    std::size_t i = 0;
    for (; count - i >= valuesPerLine; i += valuesPerLine) {
        *end++ = '\t';
        for (std::size_t k = 0; k < valuesPerLine; ++k)
            end = putValue(end, values[i + k]);
        *end++ = '\n';
    }
    if (i < count) {
        *end++ = '\t';
        for (; i < count; ++i)
            end = putValue(end, values[i]);
    }
    return static_cast<std::size_t>(end - at);
}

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

bool Picture::saveCSource(const char* path, const char* name) const
{
    OutputFile out;
    if (out.create(path, OutputFile::Mode::text))
        return true;
    writeHeader(out, width, height, name);

    const PixelEncoder<Rgb565Encoding> encoder(*this);
    const std::size_t columns = static_cast<std::size_t>(width);
    const std::size_t rows = static_cast<std::size_t>(height);
    Rgb565 values[blockPixels];
    // first = row * columns never exceeds pixelCount(), which the reader
    // bounded when it sized the buffer.
    std::size_t first = 0;
    for (std::size_t row = 0; row < rows && !out.failed(); ++row, first += columns) {
        out.commit(putRowComment(out.room(rowCommentBytes), row));
        for (std::size_t done = 0; done < columns; done += blockPixels) {
            const std::size_t count = std::min(blockPixels, columns - done);
            encoder.encode(first + done, count, [&values](std::size_t i, Rgb565 value) { values[i] = value; });
            out.commit(putValues(out.room(blockBytes), values, count));
        }
    }
    writeText(out, "};");
    return out.finish();
}
