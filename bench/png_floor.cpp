// The floor of PNG decoding on this machine: libspng alone decodes the file
// row by row into one buffer of the picture's size, in the picture's own
// format (RGB8 for 8-bit colour, one palette index a byte, the file's own
// big-endian samples at 16 bits: no conversion inside libspng), reads on to
// IEND and writes nothing. bench/run.sh times gp32conv on the same file
// beside it.
//   png_floor FILE.png
#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: png_floor FILE.png\n");
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    spng_ctx* context = spng_ctx_new(0);
    spng_set_png_file(context, file);
    spng_ihdr header;
    int error = spng_get_ihdr(context, &header);
    const bool palette = error == 0 && header.color_type == SPNG_COLOR_TYPE_INDEXED && header.bit_depth == 8;
    const bool wide = error == 0 && header.bit_depth == 16;
    const int format = palette ? SPNG_FMT_PNG : wide ? SPNG_FMT_RAW : SPNG_FMT_RGB8;
    std::size_t size = 0;
    if (error == 0)
        error = spng_decoded_image_size(context, format, &size);
    std::unique_ptr<unsigned char[]> pixels(error == 0 ? new unsigned char[size] : nullptr);
    if (error == 0)
        error = spng_decode_image(context, nullptr, 0, format, SPNG_DECODE_PROGRESSIVE);
    const std::size_t rowBytes = error == 0 ? size / header.height : 0;
    while (error == 0) {
        spng_row_info info;
        error = spng_get_row_info(context, &info);
        if (error == 0)
            error = spng_decode_row(context, pixels.get() + std::size_t(info.row_num) * rowBytes, rowBytes);
    }
    if (error == SPNG_EOI)
        error = spng_decode_chunks(context);
    spng_ctx_free(context);
    std::fclose(file);
    if (error != 0) {
        std::fprintf(stderr, "png_floor: %s: %s\n", argv[1], spng_strerror(error));
        return 1;
    }
    return 0;
}
