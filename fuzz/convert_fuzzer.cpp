// libFuzzer target: the whole conversion, from a bitmap or PNG file to each
// kind of output, through the same run sequence as the program. Besides the crashes
// and faults that the sanitizers catch, it checks what every run leaves on
// disk: refused sources leave no file, accepted ones give outputs of the
// right size, and the run-length stream is exactly what the byte-by-byte
// rule makes of the plain stream.
//
// Input layout: see FuzzInput.h.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "driver/RunSequence.h"
#include "support/PngChunks.h"
#include "support/ReferenceRunLength.h"

namespace {

using fuzzinput::OutputKind;

// A 54-byte header may claim up to 2 GiB of zero-filled pixels and the reader
// accepts it. Inputs that claim more than this are skipped, so that the
// fuzzer's memory and time per run stay small (at 1 MiB it runs twice as many
// inputs a second as at 4 MiB, for the same coverage); the large claims are
// covered by the whole-program table test instead.
constexpr std::uint64_t largestPixelBytes = std::uint64_t{1} << 20;
// A picture without columns holds no pixels however many rows it has, but the
// C source still gives each row its comment: 2^31 rows would be some 30 GB of
// text in a folder that lives in memory.
constexpr std::int32_t longestSide = 1 << 20;
constexpr std::size_t headerBytes = 54;

struct Paths {
    std::string folder;
    std::string source;
    std::string target;
    std::string plain;
    std::string palette;
};
Paths paths;

void removeOutputs()
{
    unlink(paths.target.c_str());
    unlink(paths.plain.c_str());
    unlink(paths.palette.c_str());
}

void removeFolder()
{
    removeOutputs();
    unlink(paths.source.c_str());
    rmdir(paths.folder.c_str());
}

// A broken expectation is a finding like a crash: report it and abort, so
// that libFuzzer saves the input.
void expect(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "gp32conv fuzz: expectation broken: %s\n", what);
    std::abort();
}

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::vector<std::uint8_t> contentsOf(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    expect(file != nullptr, "an output file that should exist");
    std::uint8_t block[1 << 16];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
        bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);
    return bytes;
}

void writeSource(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(paths.source.c_str(), "wb");
    expect(file != nullptr, "the source file can be created");
    expect(size == 0 || std::fwrite(data, 1, size, file) == size, "the source file can be written");
    std::fclose(file);
}

// The fields of the header that decide what the converter makes of the file,
// read here independently of the reader.
struct Header {
    bool png = false;  // whether a PNG decodes is only known from the run
    bool complete = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t bitsPerPixel = 0;

    bool refused() const { return !complete || width < 0 || height < 0; }
    std::uint64_t pixelCount() const { return std::uint64_t(width) * std::uint64_t(height); }
    std::uint64_t bytesPerPixel() const { return (bitsPerPixel + 7) / 8; }
    bool palettized() const { return bitsPerPixel <= 8; }
};

std::uint32_t littleEndian32(const std::uint8_t* bytes)
{
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

std::uint32_t bigEndian32(const std::uint8_t* bytes)
{
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
           std::uint32_t{bytes[3]};
}

// A PNG's IHDR, where it would be: its sides, and a palette (colour type 3)
// or not; widths above 2^31 are refused by any reader, so they count as such.
constexpr std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t pngHeaderEnd = 8 + 8 + 13;

Header pngHeaderOf(const std::uint8_t* file, std::size_t size)
{
    Header header;
    header.png = true;
    if (size < pngHeaderEnd)
        return header;
    const std::uint32_t width = bigEndian32(file + 16), height = bigEndian32(file + 20);
    header.complete = width <= 0x7FFFFFFF && height <= 0x7FFFFFFF;
    header.width = static_cast<std::int32_t>(width & 0x7FFFFFFF);
    header.height = static_cast<std::int32_t>(height & 0x7FFFFFFF);
    // As many bytes a pixel as any PNG of its kind may take (4 with tRNS).
    header.bitsPerPixel = file[25] == 3 ? 8 : 32;
    return header;
}

Header headerOf(const std::uint8_t* bitmap, std::size_t size)
{
    if (size >= sizeof pngSignature && std::memcmp(bitmap, pngSignature, sizeof pngSignature) == 0)
        return pngHeaderOf(bitmap, size);
    Header header;
    if (size < headerBytes)
        return header;
    header.complete = true;
    header.width = static_cast<std::int32_t>(littleEndian32(bitmap + 18));
    header.height = static_cast<std::int32_t>(littleEndian32(bitmap + 22));
    header.bitsPerPixel = std::uint32_t{bitmap[28]} | std::uint32_t{bitmap[29]} << 8;
    return header;
}

bool claimsTooMuch(const Header& header)
{
    if (header.refused())
        return false;
    const std::uint64_t unit = header.bytesPerPixel() > 0 ? header.bytesPerPixel() : 1;
    return header.pixelCount() > largestPixelBytes / unit || header.width > longestSide ||
           header.height > longestSide;
}

int run(const std::vector<std::string>& arguments)
{
    std::vector<const char*> argv{"gp32conv"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    const int status = runConverter(int(argv.size()), argv.data());
    expect(status == 0 || status == 1, "the exit status is 0 or 1");
    return status;
}

bool isIndexed(OutputKind kind)
{
    return kind == OutputKind::indexed || kind == OutputKind::indexedRunLength ||
           kind == OutputKind::indexedWithPalette || kind == OutputKind::indexedRunLengthWithPalette ||
           kind == OutputKind::cSourceAndIndexed;
}

bool isRunLength(OutputKind kind)
{
    return kind == OutputKind::indexedRunLength || kind == OutputKind::indexedRunLengthWithPalette;
}

bool asksForPalette(OutputKind kind)
{
    return kind == OutputKind::indexedWithPalette || kind == OutputKind::indexedRunLengthWithPalette ||
           kind == OutputKind::rawWithIdleIndexedOptions;
}

std::vector<std::string> argumentsFor(const fuzzinput::Options& options, const std::string& target,
                                      bool runLength, bool palette)
{
    std::vector<std::string> arguments{"-i", paths.source, "-o", target};
    if (!options.defaultFlip)
        arguments.push_back("-f" + options.letters);
    switch (options.output) {
    case OutputKind::cSource:
        arguments.insert(arguments.end(), {"-t", "picture"});
        break;
    case OutputKind::cSourceAndIndexed:
        arguments.insert(arguments.end(), {"-t", "picture", "-8"});
        break;
    case OutputKind::rawWithIdleIndexedOptions:
        arguments.insert(arguments.end(), {"-r", "-pgp32", paths.palette});
        break;
    case OutputKind::raw:
        break;
    default:
        arguments.push_back("-8");
        if (runLength)
            arguments.push_back("-r");
        if (palette)
            arguments.insert(arguments.end(), {"-pGP32", paths.palette});
        break;
    }
    return arguments;
}

std::size_t countValues(const std::vector<std::uint8_t>& text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        count += text[i] == '0' && text[i + 1] == 'x';
    return count;
}

void checkAcceptedRun(const Header& header, const fuzzinput::Options& options, int status)
{
    const OutputKind kind = options.output;
    if (kind == OutputKind::raw || kind == OutputKind::rawWithIdleIndexedOptions) {
        expect(status == 0, "an accepted picture is written raw");
        expect(contentsOf(paths.target).size() == 2 * header.pixelCount(), "two bytes per pixel in the raw file");
        expect(!exists(paths.palette), "no palette file without -8");
        return;
    }
    if (kind == OutputKind::cSource) {
        expect(status == 0, "an accepted picture is written as C source");
        const std::vector<std::uint8_t> text = contentsOf(paths.target);
        expect(countValues(text) == header.pixelCount(), "one value per pixel in the C source");
        expect(text.size() >= 2 && text[text.size() - 2] == '}' && text.back() == ';',
               "the C source ends with the closing brace");
        return;
    }
    expect(isIndexed(kind), "every output kind is checked");
    const std::vector<std::uint8_t> stream = contentsOf(paths.target);
    if (!header.palettized()) {
        expect(status == 1, "a picture without palette fails the indexed branch");
        expect(stream.empty(), "a picture without palette leaves the index file empty");
        expect(!exists(paths.palette), "a picture without palette has no palette file");
        return;
    }
    expect(status == 0, "a palettized picture is written indexed");
    // The bytes the buffer holds: none at depth 0, one per pixel otherwise.
    const std::uint64_t held = header.pixelCount() * header.bytesPerPixel();
    if (isRunLength(kind)) {
        const std::vector<std::uint8_t> plain = contentsOf(paths.plain);
        expect(plain.size() == held, "the plain stream holds the buffer's bytes");
        expect(stream == encodeRunLengthByteByByte(plain), "the run-length stream follows the byte-by-byte rule");
    } else {
        expect(stream.size() == held, "the plain stream holds the buffer's bytes");
    }
    if (asksForPalette(kind))
        expect(contentsOf(paths.palette).size() == 512, "the palette file has 256 entries");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    // The converter's messages would drown libFuzzer's own (on stderr).
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        dup2(devNull, STDOUT_FILENO);
        close(devNull);
    }
    struct stat info;
    const char* base = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : nullptr;
    if (base == nullptr)
        base = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp";
    std::string pattern = std::string(base) + "/gp32conv-fuzz-XXXXXX";
    expect(mkdtemp(pattern.data()) != nullptr, "a temporary folder can be made");
    paths.folder = pattern;
    paths.source = paths.folder + "/in.bmp";
    paths.target = paths.folder + "/out";
    paths.plain = paths.folder + "/plain";
    paths.palette = paths.folder + "/palette";
    std::atexit(removeFolder);
    return 0;
}

// The file with every whole chunk's checksum computed afresh.
std::vector<std::uint8_t> withPngChecksumsFixed(const std::uint8_t* file, std::size_t size)
{
    std::vector<std::uint8_t> fixed(file, file + size);
    for (const png::Chunk& chunk : png::chunksOf(fixed))
        if (chunk.end() <= fixed.size())
            png::fixCrc(fixed, chunk);
    return fixed;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < fuzzinput::optionBytes)
        return -1;
    const fuzzinput::Options options = fuzzinput::decodeOptions(data);
    const std::uint8_t* bitmap = data + fuzzinput::optionBytes;
    const std::size_t bitmapSize = size - fuzzinput::optionBytes;
    const Header header = headerOf(bitmap, bitmapSize);
    if (claimsTooMuch(header))
        return -1;  // not added to the corpus

    if (header.png && options.fixPngChecksums) {
        const std::vector<std::uint8_t> fixed = withPngChecksumsFixed(bitmap, bitmapSize);
        writeSource(fixed.data(), fixed.size());
    } else {
        writeSource(bitmap, bitmapSize);
    }
    removeOutputs();
    const bool runLength = isRunLength(options.output);
    if (runLength)
        run(argumentsFor(options, paths.plain, false, false));
    const int status = run(argumentsFor(options, paths.target, runLength, asksForPalette(options.output)));

    // A PNG is refused when it does not decode, which only the run tells:
    // the converter then writes nothing at all.
    if (header.refused() || (header.png && status == 1 && !exists(paths.target))) {
        expect(status == 1, "a refused source fails the run");
        expect(!exists(paths.target) && !exists(paths.palette) && !exists(paths.plain),
               "a refused source leaves no output file");
        return 0;
    }
    checkAcceptedRun(header, options, status);
    return 0;
}
