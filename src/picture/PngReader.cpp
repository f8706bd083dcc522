// The PNG reader. The file is decoded and checked to its IEND chunk before
// anything is printed, so that a refusal, wherever it is found, is the only
// line of the run. Rows go straight into the picture's buffer, each into its
// place from the bottom up, as a bitmap stores them.
#include "picture/PngReader.h"

#include <cstdio>
#include <cstring>

#include "messages/Messages.h"

#if defined(GP32CONV_HAVE_PNG)
#include <spng.h>

#include <algorithm>
#include <memory>
#include <new>

#include "picture/PictureLimits.h"
#include "picture/PngChunkStream.h"
#include "picture/PngRows.h"
#endif

#if !defined(GP32CONV_HAVE_PNG)

bool readPngPicture(SourceFile& /*source*/, const char* path, Picture& /*picture*/)
{
    messages::pngNotBuiltIn(path);
    return true;
}

#else

namespace {

// libspng refuses what the format itself forbids (2^31-1); larger pictures
// are left to the converter's own check, so that they get its message.
constexpr std::uint32_t spngSideLimit = 0x7FFFFFFF;

// The chunks the converter has no use for never reach libspng (see
// PngChunkStream); what does is held to this, whatever the picture's size,
// should a chunk be kept that it inflates.
constexpr std::size_t chunkLimit = std::size_t{1} << 20;

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

// libspng asks for the bytes in order, a chunk header or a piece of data at
// a time.
class SourceStream {
public:
    explicit SourceStream(SourceFile& source) : chunks_(source) {}

    static int read(spng_ctx* /*context*/, void* user, void* into, std::size_t length)
    {
        auto* stream = static_cast<SourceStream*>(user);
        switch (stream->chunks_.read(static_cast<std::uint8_t*>(into), length)) {
        case PngChunkStream::Result::read:
            return 0;
        case PngChunkStream::Result::ended:
            stream->ranOut_ = true;
            return SPNG_IO_EOF;
        case PngChunkStream::Result::failed:
            break;
        }
        return SPNG_IO_ERROR;
    }

    // libspng takes a file whose IEND checksum is cut off for whole; a file
    // that ran out anywhere is cut short all the same.
    bool ranOut() const { return ranOut_; }

private:
    PngChunkStream chunks_;
    bool ranOut_ = false;
};

// How the rows of one kind of PNG become the picture's pixels.
enum class RowKind {
    indices,        // palette, 8 bits: libspng's rows are the picture's
    packedIndices,  // palette, 1, 2 or 4 bits: spread from a row aside
    bgr,            // grey or RGB: libspng's RGB8, red and blue swapped
    bgra,           // with alpha or a tRNS colour: RGBA8, red and blue swapped
    highBytes,      // 16 bits a sample: the file's own samples in a row aside, cut to their high bytes
};

struct Decoding {
    RowKind rows;
    int format;  // libspng's output format
    int flags;
    std::int32_t bitsPerPixel;
};

// Samples a pixel of each colour type: grey, RGB, (palette,) grey and
// alpha, RGBA.
unsigned channelsOf(const spng_ihdr& header)
{
    switch (header.color_type) {
    case SPNG_COLOR_TYPE_TRUECOLOR:
        return 3;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
        return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// `colourMatches`: the tRNS colour of a grey or RGB picture can make pixels
// transparent.
Decoding decodingFor(const spng_ihdr& header, bool hasTransparency, bool colourMatches)
{
    // libspng's 8-bit formats cut 16-bit samples down a sample at a time
    // through its general path; its own format is a copy, and the high bytes
    // of its samples are those same 8-bit samples. A tRNS colour is then
    // matched here against all 16 bits, as libspng matches it.
    const bool alpha = header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                       header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA || hasTransparency;
    if (header.bit_depth == 16)
        return {RowKind::highBytes, SPNG_FMT_RAW, 0, alpha ? 32 : 24};
    switch (header.color_type) {
    case SPNG_COLOR_TYPE_INDEXED:
        return {header.bit_depth == 8 ? RowKind::indices : RowKind::packedIndices, SPNG_FMT_PNG, 0, 8};
    case SPNG_COLOR_TYPE_GRAYSCALE:
    case SPNG_COLOR_TYPE_TRUECOLOR:
        if (hasTransparency)
            return {RowKind::bgra, SPNG_FMT_RGBA8, colourMatches ? SPNG_DECODE_TRNS : 0, 32};
        return {RowKind::bgr, SPNG_FMT_RGB8, 0, 24};
    default:
        return {RowKind::bgra, SPNG_FMT_RGBA8, 0, 32};
    }
}

// Whether a tRNS colour can equal a pixel's stored samples. A sample with
// bits above the picture's depth equals none (libspng would compare only
// its low bits); the picture still has transparency for its depth, with
// every pixel opaque.
bool transparentColourCanMatch(const spng_ihdr& header, const spng_trns& transparency)
{
    if (header.bit_depth >= 16)
        return true;
    const unsigned largest = (1u << header.bit_depth) - 1;
    if (header.color_type == SPNG_COLOR_TYPE_GRAYSCALE)
        return transparency.gray <= largest;
    return transparency.red <= largest && transparency.green <= largest && transparency.blue <= largest;
}

// The tRNS colour of a 16-bit grey or RGB picture laid out as its pixels'
// samples are, for takeHighBytes(): high bytes first.
struct TransparentSamples {
    std::uint8_t bytes[6];
};

TransparentSamples transparentSamplesOf(const spng_trns& transparency, unsigned channels)
{
    const std::uint16_t grey[1] = {transparency.gray};
    const std::uint16_t rgb[3] = {transparency.red, transparency.green, transparency.blue};
    const std::uint16_t* values = channels == 1 ? grey : rgb;
    TransparentSamples samples{};
    for (unsigned k = 0; k < channels && k < 3; ++k) {
        samples.bytes[2 * k] = static_cast<std::uint8_t>(values[k] >> 8);
        samples.bytes[2 * k + 1] = static_cast<std::uint8_t>(values[k] & 0xFF);
    }
    return samples;
}

// The smallest depth a header allows, before its tRNS chunk is known.
std::uint64_t leastBytesPerPixel(const spng_ihdr& header)
{
    switch (header.color_type) {
    case SPNG_COLOR_TYPE_INDEXED:
        return 1;
    case SPNG_COLOR_TYPE_GRAYSCALE:
    case SPNG_COLOR_TYPE_TRUECOLOR:
        return 3;
    default:
        return 4;
    }
}

bool fits(const spng_ihdr& header, std::uint64_t bytesPerPixel)
{
    return pictureFits(header.width, header.height, bytesPerPixel);
}

[[nodiscard]] bool refuseUnreadable(const char* path, int error)
{
    messages::pngUnreadable(path, spng_strerror(error));
    return true;
}

[[nodiscard]] bool refuseTooLarge(const char* path, const spng_ihdr& header)
{
    // Both sides are below 2^31: libspng refuses larger ones as invalid.
    messages::tooLarge(path, static_cast<std::int32_t>(header.width), static_cast<std::int32_t>(header.height));
    return true;
}

// The palette as a bitmap would hold it: PLTE's colours, then zeros; the
// alpha of each entry only when there is a tRNS chunk, opaque beyond it.
[[nodiscard]] bool takePalette(const spng_plte& plte, const spng_trns* transparency, Picture& picture)
{
    picture.palette.reset(new (std::nothrow) PaletteEntry[paletteEntryCount]());
    if (!picture.palette)
        return true;
    const std::uint32_t entries = std::min<std::uint32_t>(plte.n_entries, paletteEntryCount);
    for (std::uint32_t index = 0; index < entries; ++index)
        picture.palette[index] = {plte.entries[index].blue, plte.entries[index].green, plte.entries[index].red, 0};
    picture.colorCount = static_cast<std::int32_t>(entries);
    if (transparency == nullptr)
        return false;
    picture.paletteAlpha.reset(new (std::nothrow) std::uint8_t[paletteEntryCount]);
    if (!picture.paletteAlpha)
        return true;
    std::memset(picture.paletteAlpha.get(), 255, paletteEntryCount);
    const std::uint32_t alphas = std::min<std::uint32_t>(transparency->n_type3_entries, paletteEntryCount);
    std::memcpy(picture.paletteAlpha.get(), transparency->type3_alpha, alphas);
    return false;
}

// Decodes every row into its place, then reads on to IEND, so that a cut
// file or a bad checksum after the image data is found too. Returns
// libspng's error, 0 when the whole file was good.
int decodeRows(spng_ctx* context, const spng_ihdr& header, const Decoding& decoding,
               const spng_trns* transparency, Picture& picture)
{
    int error = spng_decode_image(context, nullptr, 0, decoding.format, decoding.flags | SPNG_DECODE_PROGRESSIVE);
    if (error != 0)
        return error;

    const std::size_t width = header.width;
    const std::size_t rowBytes = picture.rowBytes();
    const bool interlaced = header.interlace_method != SPNG_INTERLACE_NONE;
    // Packed indices and 16-bit samples are decoded into a row aside: at
    // most 128 KiB and 8 MiB (2^20 pixels of four 16-bit samples).
    const unsigned channels = channelsOf(header);
    std::unique_ptr<std::uint8_t[]> aside;
    std::size_t decodedBytes = rowBytes;
    if (decoding.rows == RowKind::packedIndices)
        decodedBytes = (width * header.bit_depth + 7) / 8;
    else if (decoding.rows == RowKind::highBytes)
        decodedBytes = width * 2 * channels;
    if (decoding.rows == RowKind::packedIndices || decoding.rows == RowKind::highBytes) {
        aside.reset(new (std::nothrow) std::uint8_t[decodedBytes]);
        if (!aside)
            return SPNG_EMEM;
    }
    // Only grey and RGB pictures have a tRNS colour to match.
    const bool keyed = decoding.rows == RowKind::highBytes && transparency != nullptr &&
                       (channels == 1 || channels == 3);
    const TransparentSamples transparent = keyed ? transparentSamplesOf(*transparency, channels) : TransparentSamples{};

    do {
        spng_row_info info;
        error = spng_get_row_info(context, &info);
        if (error != 0)
            break;
        if (info.row_num >= header.height)
            return SPNG_EINTERNAL;
        std::uint8_t* row = picture.pixels.data() + (header.height - 1 - info.row_num) * rowBytes;
        // libspng adds the bits of an interlaced pass to those already in the
        // row it is given, so the packed row is cleared before each step.
        if (decoding.rows == RowKind::packedIndices)
            std::memset(aside.get(), 0, decodedBytes);
        error = spng_decode_row(context, aside ? aside.get() : row, decodedBytes);
        if (error != 0 && error != SPNG_EOI)
            return error;
        const RowPixels pixels = rowPixels(interlaced, info.pass, width);
        switch (decoding.rows) {
        case RowKind::indices:
            break;
        case RowKind::packedIndices:
            unpackIndices(aside.get(), header.bit_depth, row, pixels);
            break;
        case RowKind::highBytes:
            takeHighBytes(aside.get(), channels, keyed ? transparent.bytes : nullptr, row, pixels);
            break;
        case RowKind::bgr:
            swapRedAndBlue(row, 3, pixels);
            break;
        case RowKind::bgra:
            swapRedAndBlue(row, 4, pixels);
            break;
        }
    } while (error == 0);
    if (error != SPNG_EOI)
        return error;
    // libspng stops after the image data; this reads the chunks after it.
    return spng_decode_chunks(context);
}

}  // namespace

bool readPngPicture(SourceFile& source, const char* path, Picture& picture)
{
    Context context(spng_ctx_new(0));
    if (!context)
        return refuseUnreadable(path, SPNG_EMEM);
    // The stream lives on the heap: its block is too large for some stacks.
    std::unique_ptr<SourceStream> stream(new (std::nothrow) SourceStream(source));
    if (!stream)
        return refuseUnreadable(path, SPNG_EMEM);
    spng_set_png_stream(context.get(), SourceStream::read, stream.get());
    spng_set_crc_action(context.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    spng_set_image_limits(context.get(), spngSideLimit, spngSideLimit);

    spng_ihdr header;
    int error = spng_get_ihdr(context.get(), &header);
    if (error != 0)
        return refuseUnreadable(path, error);
    if (!fits(header, leastBytesPerPixel(header)))
        return refuseTooLarge(path, header);
    spng_set_chunk_limits(context.get(), chunkLimit, chunkLimit);

    // Both chunks come before the image data; asking for one reads up to it.
    spng_trns transparency;
    error = spng_get_trns(context.get(), &transparency);
    if (error != 0 && error != SPNG_ECHUNKAVAIL)
        return refuseUnreadable(path, error);
    const bool hasTransparency = error == 0;
    spng_plte plte;
    const bool indexed = header.color_type == SPNG_COLOR_TYPE_INDEXED;
    if (indexed && (error = spng_get_plte(context.get(), &plte)) != 0)
        return refuseUnreadable(path, error);

    const Decoding decoding =
        decodingFor(header, hasTransparency, hasTransparency && !indexed && transparentColourCanMatch(header, transparency));
    picture.width = static_cast<std::int32_t>(header.width);
    picture.height = static_cast<std::int32_t>(header.height);
    picture.bitsPerPixel = decoding.bitsPerPixel;
    picture.bytesPerPixel = decoding.bitsPerPixel / 8;
    picture.palettized = indexed;
    picture.colorCount = 0;
    picture.palette.reset();
    picture.paletteAlpha.reset();
    if (!fits(header, static_cast<std::uint64_t>(picture.bytesPerPixel)))
        return refuseTooLarge(path, header);
    if (picture.pixels.allocate(picture.rowBytes() * static_cast<std::size_t>(picture.height)) ||
        (indexed && takePalette(plte, hasTransparency ? &transparency : nullptr, picture))) {
        messages::noMemoryForPicture(path, picture.width, picture.height);
        return true;
    }

    error = decodeRows(context.get(), header, decoding, hasTransparency && !indexed ? &transparency : nullptr, picture);
    if (error == 0 && stream->ranOut())
        error = SPNG_IO_EOF;
    if (error != 0)
        return refuseUnreadable(path, error);

    messages::loading(picture.width, picture.height, picture.bitsPerPixel, picture.colorCount);
    if (picture.palettized)
        messages::readingPalette();
    return false;
}

#endif
