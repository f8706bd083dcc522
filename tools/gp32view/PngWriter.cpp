// The PNG goes out through the viewer's own buffered file, not a stream of
// libspng's, so that it is written and reported like every other output.
#include "gp32view/PngWriter.h"

#include "gp32view/Complain.h"

#if defined(GP32CONV_HAVE_PNG)
#include <spng.h>

#include <cstring>
#include <memory>
#include <new>

#include "files/ByteOrder.h"
#include "gp32/ColorEncoding.h"
#include "gp32view/BufferedFile.h"
#endif

#if !defined(GP32CONV_HAVE_PNG)

namespace {

// Both overloads end here without opening the path, so an existing file of that name stays as it
// was.
[[nodiscard]] bool refuse(const char* path)
{
    complain("cannot write '%s': this gp32view was built without PNG support; name a .bmp output", path);
    return true;
}

}  // namespace

bool writePng(const char* path, const RawImage& /*picture*/)
{
    return refuse(path);
}

bool writePng(const char* path, const IndexedImage& /*picture*/)
{
    return refuse(path);
}

#else

namespace {

// Lets unique_ptr free the libspng context on every way out of encode().
struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

// A failed write is kept by the file and reported once, when it is closed.
int writeToFile(spng_ctx* /*context*/, void* user, void* bytes, std::size_t length)
{
    // The 0 tells libspng that the write went well, so encoding runs on after a failed one and
    // encode() learns of it only from finish().
    static_cast<BufferedFile*>(user)->write(bytes, length);
    return 0;
}

// The header, palette and image of a PNG whose rows `nextRow` supplies,
// top row first, into a buffer of `rowBytes`.
template <typename NextRow>
[[nodiscard]] bool encode(const char* path, const spng_ihdr& header, const spng_plte* palette, std::size_t rowBytes,
            NextRow nextRow)
{
    // Both allocations come before create(), so running out of memory here leaves no output
    // behind.
    Context context(spng_ctx_new(SPNG_CTX_ENCODER));
    std::unique_ptr<std::uint8_t[]> row(new (std::nothrow) std::uint8_t[rowBytes]);
    if (!context || !row) {
        complain("not enough memory to write '%s'", path);
        return true;
    }
    BufferedFile out;
    if (out.create(path, BufferedWriter::Mode::binary))
        return true;
    spng_set_png_stream(context.get(), writeToFile, &out);
    // libspng's setters take pointers to non-const, hence the local copies of the header and the
    // palette.
    spng_ihdr ihdr = header;
    // From here each step runs only while error is 0, so the first failure falls through to the
    // one report below.
    int error = spng_set_ihdr(context.get(), &ihdr);
    if (error == 0 && palette != nullptr) {
        spng_plte plte = *palette;
        error = spng_set_plte(context.get(), &plte);
    }
    // With no image given, the progressive flag only starts the encoding and the rows follow one
    // by one; the finalize flag has libspng close the PNG after the last. SPNG_FMT_PNG means the
    // rows already have the layout the header states.
    if (error == 0)
        error = spng_encode_image(context.get(), nullptr, 0, SPNG_FMT_PNG,
                                  SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    // A row returns 0 while more are due and the last returns SPNG_EOI, so three rows give 0, 0,
    // SPNG_EOI. That value also ends the loop, and any other left over, 0 included, counts as a
    // failure.
    for (std::uint32_t y = 0; error == 0 && y < header.height; ++y) {
        nextRow(y, row.get());
        error = spng_encode_row(context.get(), row.get(), rowBytes);
    }
    // The last row ends the image and writes IEND.
    if (error != SPNG_EOI) {
        complain("could not encode '%s' as PNG: %s", path, spng_strerror(error));
        out.discard();
        return true;
    }
    return out.finish();
}

spng_ihdr headerFor(std::int32_t width, std::int32_t height, spng_color_type colorType)
{
    // The fields not set below stay 0: the standard compression and filter methods, and no
    // interlacing.
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    header.bit_depth = 8;
    header.color_type = static_cast<std::uint8_t>(colorType);
    return header;
}

}  // namespace

bool writePng(const char* path, const RawImage& picture)
{
    const std::size_t width = static_cast<std::size_t>(picture.width);
    // The row length must agree with the colour type: 4 bytes a pixel for 8-bit RGBA. The lambda
    // may hold the picture by reference because encode() is done with it before returning.
    return encode(path, headerFor(picture.width, picture.height, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA), nullptr,
                  width * 4, [&picture, width](std::uint32_t y, std::uint8_t* row) {
                      // Rows are stored without gaps, 2 bytes a pixel: at width 320, row 2 starts
                      // at byte 1280.
                      const std::uint8_t* words = picture.words + y * width * 2;
                      for (std::size_t x = 0; x < width; ++x) {
                          const PixelColor color = decodeGp32Color(readU16LE(words + 2 * x));
                          // PNG wants red first, the reverse of the bitmap's blue, green, red.
                          row[4 * x] = color.red;
                          row[4 * x + 1] = color.green;
                          row[4 * x + 2] = color.blue;
                          row[4 * x + 3] = color.alpha;
                      }
                  });
}

bool writePng(const char* path, const IndexedImage& picture)
{
    spng_plte palette{};
    // All 256 entries are given, used or not, so that every possible index byte has a colour.
    palette.n_entries = 256;
    for (std::size_t entry = 0; entry < 256; ++entry) {
        const std::uint8_t* word = picture.gp32Palette + 2 * entry;
        const PixelColor color = decodeGp32Color(readU16LE(word));
        // The alpha is not carried over, and no transparency chunk is set, so each index is drawn
        // opaque.
        palette.entries[entry].red = color.red;
        palette.entries[entry].green = color.green;
        palette.entries[entry].blue = color.blue;
    }
    const std::size_t width = static_cast<std::size_t>(picture.width);
    return encode(path, headerFor(picture.width, picture.height, SPNG_COLOR_TYPE_INDEXED), &palette, width,
                  [&picture, width](std::uint32_t y, std::uint8_t* row) {
                      std::memcpy(row, picture.indices + y * width, width);
                  });
}

#endif
