// Every input is checked whole before the output is created, so that a bad
// input leaves no bitmap behind.
#include "gp32view/Viewer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>

#include "files/RunFiles.h"
#include "files/SameFile.h"
#include "files/TargetFile.h"
#include "files/WholeFile.h"
#include "gp32view/PictureWriter.h"
#include "gp32view/Complain.h"
#include "gp32view/RunLengthDecoder.h"
#include "gp32view/ViewerOptions.h"

#ifndef GP32CONV_VERSION
#error "GP32CONV_VERSION comes from the project version in CMakeLists.txt"
#endif

namespace {

constexpr int success = 0;
constexpr int failure = 1;
constexpr std::size_t gp32PaletteBytes = 512;

// The number of rows in `pixels` pixels, or -1 after a complaint when they do
// not make whole rows or too large a bitmap.
std::int64_t rowCount(const char* path, std::uint64_t pixels, std::int32_t width, unsigned bitsPerPixel)
{
    if (pixels == 0) {
        complain("'%s' holds no pixels", path);
        return -1;
    }
    if (pixels % std::uint64_t(width) != 0) {
        complain("'%s' holds %llu pixels, not a whole number of rows of %d", path,
                 static_cast<unsigned long long>(pixels), int(width));
        return -1;
    }
    const std::uint64_t rows = pixels / std::uint64_t(width);
    if (storedPixelBytes(std::uint64_t(width), rows, bitsPerPixel) > largestPixelDataBytes) {
        complain("'%s' is too large a picture: more than 2 GiB of pixels as a %u-bit bitmap", path,
                 bitsPerPixel);
        return -1;
    }
    return std::int64_t(rows);
}

// Reads an input whole; true after the complaint when it cannot.
[[nodiscard]] bool readInput(const char* path, std::size_t largestSize, WholeFile& file)
{
    WholeFileFailure problem;
    if (!readWholeFile(path, largestSize, file, problem))
        return false;
    switch (problem.kind) {
    case WholeFileFailure::Kind::cannotOpen:
        complain("cannot open '%s': %s", path, std::strerror(problem.error));
        break;
    case WholeFileFailure::Kind::cannotRead:
        complain("cannot read '%s': %s", path, std::strerror(problem.error));
        break;
    case WholeFileFailure::Kind::tooLarge:
        if (problem.sizeKnown)
            complain("'%s' is too large: %ju bytes, at most %zu", path, problem.size, largestSize);
        else
            complain("'%s' is too large: more than %zu bytes", path, largestSize);
        break;
    case WholeFileFailure::Kind::noMemory:
        complain("not enough memory to read '%s'", path);
        break;
    }
    return true;
}

int viewRaw(const ViewerOptions& options)
{
    // Two input bytes become four in the bitmap.
    WholeFile input;
    if (readInput(options.inputName, largestPixelDataBytes / 2, input))
        return failure;
    if (input.size % 2 != 0) {
        complain("'%s' holds %zu bytes, not a whole number of 16-bit GP32 words", options.inputName,
                 input.size);
        return failure;
    }
    const std::int64_t rows = rowCount(options.inputName, input.size / 2, options.width, 32);
    if (rows < 0)
        return failure;
    const RawImage picture{input.bytes.get(), options.width, std::int32_t(rows)};
    return writePicture(options.outputName, picture) ? failure : success;
}

// Decodes a run-length stream in place of the packets it was read as; true
// after the complaint when it is not a whole stream.
[[nodiscard]] bool decodeInPlace(const char* path, WholeFile& stream)
{
    const RunLengthCheck check = checkRunLength(stream.bytes.get(), stream.size, largestPixelDataBytes);
    switch (check.problem) {
    case RunLengthCheck::Problem::none:
        break;
    case RunLengthCheck::Problem::zeroPacket:
        complain("'%s': packet byte 0 at offset %zu; a run-length stream has none", path, check.offset);
        return true;
    case RunLengthCheck::Problem::truncatedPacket:
        complain("'%s': the packet at offset %zu is cut short by the end of the file", path, check.offset);
        return true;
    case RunLengthCheck::Problem::tooLong:
        complain("'%s' is too large a picture: it stands for more than 2 GiB of pixels", path);
        return true;
    }
    const std::size_t decodedSize = std::size_t(check.decodedSize);
    std::unique_ptr<std::uint8_t[]> decoded(new (std::nothrow) std::uint8_t[decodedSize == 0 ? 1 : decodedSize]);
    if (!decoded) {
        complain("not enough memory to decode '%s'", path);
        return true;
    }
    decodeRunLength(stream.bytes.get(), stream.size, decoded.get());
    stream.bytes = std::move(decoded);
    stream.size = decodedSize;
    return false;
}

// The indices drawn as GP32 words, each its entry's colour with the flag
// bit set but at index 0: a palette whose entry 0 stands for transparency
// (as gp32pal makes it) then shows its sprites' holes.
int viewIndexedAsTransparent(const ViewerOptions& options, const std::uint8_t* indices, std::size_t count,
                             const std::uint8_t* palette)
{
    // Held to the limit of a 32-bit bitmap, 4 bytes a pixel: the words' 2 a
    // pixel cannot overflow.
    const std::int64_t rows = rowCount(options.inputName, count, options.width, 32);
    if (rows < 0)
        return failure;
    std::unique_ptr<std::uint8_t[]> words(new (std::nothrow) std::uint8_t[count == 0 ? 1 : 2 * count]);
    if (!words) {
        complain("not enough memory to draw '%s'", options.inputName);
        return failure;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned index = indices[i];
        words[2 * i] = static_cast<std::uint8_t>((palette[2 * index] & 0xFEu) | (index != 0 ? 1u : 0u));
        words[2 * i + 1] = palette[2 * index + 1];
    }
    const RawImage picture{words.get(), options.width, std::int32_t(rows)};
    return writePicture(options.outputName, picture) ? failure : success;
}

int viewIndexed(const ViewerOptions& options)
{
    WholeFile palette;
    if (readInput(options.paletteName, gp32PaletteBytes, palette))
        return failure;
    if (palette.size != gp32PaletteBytes) {
        complain("'%s' holds %zu bytes; a GP32 palette file holds 512 (256 colours)", options.paletteName,
                 palette.size);
        return failure;
    }

    WholeFile input;
    if (readInput(options.inputName, largestPixelDataBytes, input))
        return failure;
    if (options.runLength && decodeInPlace(options.inputName, input))
        return failure;
    if (options.transparentZero)
        return viewIndexedAsTransparent(options, input.bytes.get(), input.size, palette.bytes.get());
    const std::int64_t rows = rowCount(options.inputName, input.size, options.width, 8);
    if (rows < 0)
        return failure;
    const IndexedImage picture{input.bytes.get(), options.width, std::int32_t(rows), palette.bytes.get()};
    return writePicture(options.outputName, picture) ? failure : success;
}

// The bitmap must not be written over what it is made from, nor through a
// link another user may have planted in a shared folder: checked before
// anything is read, so that a refused run leaves every file as it was.
[[nodiscard]] bool outputClashes(const ViewerOptions& options)
{
    for (const char* input : {options.inputName, options.paletteName}) {
        if (input != nullptr && namesOneFile(options.outputName, input)) {
            complain("'%s' and '%s' are the same file; the bitmap must go to another one", options.outputName,
                     input);
            return true;
        }
    }
    if (leadsThroughPlantedLink(options.outputName)) {
        complain("'%s' is a symbolic link of another user in a shared folder; it is not followed",
                 options.outputName);
        return true;
    }
    return false;
}

// Help or version that could not be printed (standard output full or
// closed) fails the run.
int statusOfPrinting()
{
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? success : failure;
}

}  // namespace

int runViewer(int argc, const char* const argv[])
{
    const RunFiles files;
    ViewerOptions options;
    int status = failure;
    switch (parseViewerOptions(argc, argv, options)) {
    case ViewerRequest::help:
        std::fputs(viewerUsageText(), stdout);
        status = statusOfPrinting();
        break;
    case ViewerRequest::version:
        std::fputs("gp32view " GP32CONV_VERSION "\n", stdout);
        status = statusOfPrinting();
        break;
    case ViewerRequest::badCommandLine:
        break;
    case ViewerRequest::convert:
        if (outputClashes(options))
            break;
        status = options.paletteName != nullptr ? viewIndexed(options) : viewRaw(options);
        break;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}
