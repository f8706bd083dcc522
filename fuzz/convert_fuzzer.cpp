// libFuzzer target: the whole conversion, from a bitmap file to each kind of
// output, through the same run sequence as the program. Besides the crashes
// and faults that the sanitizers catch, it checks what every run leaves on
// disk: a failed run (a refused source, -8 on a picture of more than 256
// GP32 colours) leaves no file, no run leaves a temporary file behind,
// accepted sources give outputs of the right size, the run-length stream is
// exactly what the byte-by-byte rule makes of the plain stream, and a palette
// built for a picture without one gives back the raw picture's colours.
//
// Input layout: see FuzzInput.h.
#include <dirent.h>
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
    std::string raw;
};
Paths paths;

void removeOutputs()
{
    unlink(paths.target.c_str());
    unlink(paths.plain.c_str());
    unlink(paths.palette.c_str());
    unlink(paths.raw.c_str());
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

Header headerOf(const std::uint8_t* bitmap, std::size_t size)
{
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

// Only the source and the outputs a run is asked for may be in the folder:
// anything else is a temporary file that a run left behind.
void expectNoStrayFile()
{
    DIR* folder = opendir(paths.folder.c_str());
    expect(folder != nullptr, "the temporary folder can be listed");
    const std::string known[] = {".", "..", "in.bmp", "out", "plain", "palette"};
    while (const dirent* entry = readdir(folder)) {
        bool isKnown = false;
        for (const std::string& name : known)
            isKnown = isKnown || name == entry->d_name;
        if (!isKnown)
            std::fprintf(stderr, "gp32conv fuzz: '%s' left in the folder\n", entry->d_name);
        expect(isKnown, "no run leaves a temporary file");
    }
    closedir(folder);
}

int run(const std::vector<std::string>& arguments)
{
    std::vector<const char*> argv{"gp32conv"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    const int status = runConverter(int(argv.size()), argv.data());
    expect(status == 0 || status == 1, "the exit status is 0 or 1");
    expectNoStrayFile();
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

// Index i of the palette file `palette`: its little-endian word.
unsigned paletteWord(const std::vector<std::uint8_t>& palette, std::size_t index)
{
    return unsigned(palette[2 * index]) | unsigned(palette[2 * index + 1]) << 8;
}

// The palette built for a picture without one: every index stands for the
// raw word of its pixel without the flag bit, or for 0x0000 where the flag
// is clear, and new indices come in order of first appearance.
void checkBuiltPalette(const fuzzinput::Options& options, const std::vector<std::uint8_t>& indices)
{
    fuzzinput::Options rawOptions = options;
    rawOptions.output = OutputKind::raw;
    run(argumentsFor(rawOptions, paths.raw, false, false));
    const std::vector<std::uint8_t> words = contentsOf(paths.raw);
    const std::vector<std::uint8_t> palette = contentsOf(paths.palette);
    expect(words.size() == 2 * indices.size(), "one index per raw word");
    expect(palette.size() == 512, "the built palette file has 256 entries");
    bool transparent = false;
    for (std::size_t i = 0; i < indices.size(); ++i)
        transparent = transparent || (words[2 * i] & 1u) == 0;
    std::vector<int> indexOfColor(1 << 15, -1);
    int nextNew = transparent ? 1 : 0;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const unsigned word = unsigned(words[2 * i]) | unsigned(words[2 * i + 1]) << 8;
        const int index = indices[i];
        if ((word & 1u) == 0) {
            expect(index == 0 && paletteWord(palette, 0) == 0, "transparent pixels take index 0, 0x0000");
            continue;
        }
        int& known = indexOfColor[word >> 1];
        if (known < 0)
            known = nextNew++;
        expect(index == known, "each colour has one index, given in order of first appearance");
        expect(paletteWord(palette, std::size_t(index)) == (word & ~1u), "an index stands for its pixel's colour");
    }
    for (int index = nextNew; index < 256; ++index)
        expect(paletteWord(palette, std::size_t(index)) == 0, "the entries past the last colour are 0");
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
    if (!header.palettized() && status == 1) {
        // More than 256 GP32 colours: nothing to write.
        expect(!exists(paths.target), "a picture that cannot be palettized makes no index file");
        expect(!exists(paths.palette), "a picture that cannot be palettized has no palette file");
        return;
    }
    expect(status == 0, "a picture is written indexed");
    const std::vector<std::uint8_t> stream = contentsOf(paths.target);
    // The bytes the buffer holds: none at depth 0, one per pixel otherwise;
    // a built palette gives one index per pixel.
    const std::uint64_t held = header.pixelCount() * (header.palettized() ? header.bytesPerPixel() : 1);
    std::vector<std::uint8_t> plain = stream;
    if (isRunLength(kind)) {
        plain = contentsOf(paths.plain);
        expect(plain.size() == held, "the plain stream holds the buffer's bytes");
        expect(stream == encodeRunLengthByteByByte(plain), "the run-length stream follows the byte-by-byte rule");
    } else {
        expect(stream.size() == held, "the plain stream holds the buffer's bytes");
    }
    if (!header.palettized() && asksForPalette(kind))
        checkBuiltPalette(options, plain);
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
    paths.raw = paths.folder + "/raw";
    std::atexit(removeFolder);
    return 0;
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

    writeSource(bitmap, bitmapSize);
    removeOutputs();
    const bool runLength = isRunLength(options.output);
    if (runLength)
        run(argumentsFor(options, paths.plain, false, false));
    const int status = run(argumentsFor(options, paths.target, runLength, asksForPalette(options.output)));

    // Every output of these runs fails or succeeds with the run as a whole.
    if (status == 1)
        expect(!exists(paths.target) && !exists(paths.palette), "a failed run leaves no output file");
    if (header.refused()) {
        expect(status == 1, "a refused source fails the run");
        expect(!exists(paths.plain), "a refused source leaves no output file");
        return 0;
    }
    checkAcceptedRun(header, options, status);
    return 0;
}
