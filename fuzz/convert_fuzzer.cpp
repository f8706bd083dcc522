// libFuzzer target: the whole conversion, from a bitmap or PNG file to each
// kind of output, through the same run sequence as the program. Besides the crashes
// and faults that the sanitizers catch, it checks what every run leaves on
// disk against a model of the reader written here from the header rules: a
// failed run (a refused source, a cut run-length stream, -8 on a picture of
// more than 256 GP32 colours) leaves no file, no run leaves a temporary file
// behind, accepted sources give outputs of the right size, the index stream
// of a palettized picture holds the indices the file stores (unpacked,
// decoded, rows in the order asked for), the run-length stream is exactly
// what the byte-by-byte rule makes of the plain stream, and a palette built
// for a picture without one gives back the raw picture's colours. With
// --use-palette, each index is the lowest entry that holds its pixel's raw
// colour (0 for a pixel whose flag bit is clear); with --key, the raw words
// are those of the run without it, the key's colour with its flag cleared.
// With --reduce, a picture whose colours fit gives the exact outputs, and
// any other at most --colors entries, index 0 the transparent pixels' alone;
// with --dither the flag bits are those of the plain run, a palettized
// source's raw words and C source are as without it, and a bad --colors is
// refused with nothing written.
//
// Input layout: see FuzzInput.h.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "driver/RunSequence.h"
#include "support/PngChunks.h"
#include "support/ReferenceBitmapRunLength.h"
#include "support/ReferenceRunLength.h"

namespace {

using fuzzinput::OutputKind;

// A run-length header may claim up to 2 GiB of pixels from a stream of a few
// bytes, and the reader takes it (a stream that ends the picture at once is
// whole); a PNG header may claim as much before its data runs out. Such
// inputs that claim more than this many bytes of pixels are skipped, so that
// the fuzzer's memory and time per run stay small; uncompressed files need
// not be, as the reader refuses them unless the file holds every pixel byte.
constexpr std::uint64_t largestClaimedBytes = std::uint64_t{1} << 20;
constexpr std::size_t headerBytes = 54;

struct Paths {
    std::string folder;
    std::string source;
    std::string target;
    std::string plain;
    std::string palette;
    std::string raw;
    std::string unkeyed;
    std::string usedPalette;
};
Paths paths;

void removeOutputs()
{
    unlink(paths.target.c_str());
    unlink(paths.plain.c_str());
    unlink(paths.palette.c_str());
    unlink(paths.raw.c_str());
    unlink(paths.unkeyed.c_str());
}

void removeFolder()
{
    removeOutputs();
    unlink(paths.source.c_str());
    unlink(paths.usedPalette.c_str());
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

void writeInput(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    expect(file != nullptr, "an input file can be created");
    expect(size == 0 || std::fwrite(data, 1, size, file) == size, "an input file can be written");
    std::fclose(file);
}

std::uint32_t littleEndian32(const std::uint8_t* bytes)
{
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

// What the reader must make of a file, from the header rules, read here
// independently of the reader. Whether a PNG decodes is only known from the
// run.
struct Header {
    bool png = false;
    bool refused = true;
    bool runLength = false;
    bool topDown = false;
    std::uint64_t width = 0;
    std::uint64_t rows = 0;
    std::uint32_t bitsPerPixel = 0;
    std::uint64_t dataOffset = 0;

    std::uint64_t pixelCount() const { return width * rows; }
    bool palettized() const { return bitsPerPixel <= 8; }
    std::uint64_t storedRowBytes() const { return (width * bitsPerPixel + 31) / 32 * 4; }
};

std::uint32_t bigEndian32(const std::uint8_t* bytes)
{
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
           std::uint32_t{bytes[3]};
}

// A PNG's IHDR, where it would be: its sides, and a palette (colour type 3)
// or not, as many bytes a pixel as any PNG of its kind may take (4 with
// tRNS). Sides above 2^31-1 are refused by any reader.
constexpr std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t pngHeaderEnd = 8 + 8 + 13;

Header pngHeaderOf(const std::uint8_t* file, std::size_t size)
{
    Header header;
    header.png = true;
    if (size < pngHeaderEnd)
        return header;
    const std::uint32_t width = bigEndian32(file + 16), height = bigEndian32(file + 20);
    header.width = width;
    header.rows = height;
    header.bitsPerPixel = file[25] == 3 ? 8 : 32;
    header.refused = width > 0x7FFFFFFF || height > 0x7FFFFFFF;
    return header;
}

Header headerOf(const std::uint8_t* bitmap, std::size_t size)
{
    if (size >= sizeof pngSignature && std::memcmp(bitmap, pngSignature, sizeof pngSignature) == 0)
        return pngHeaderOf(bitmap, size);
    Header header;
    if (size < headerBytes || bitmap[0] != 'B' || bitmap[1] != 'M')
        return header;
    const std::uint32_t infoHeaderSize = littleEndian32(bitmap + 14);
    const auto width = static_cast<std::int32_t>(littleEndian32(bitmap + 18));
    const auto height = static_cast<std::int32_t>(littleEndian32(bitmap + 22));
    const std::uint32_t depth = std::uint32_t{bitmap[28]} | std::uint32_t{bitmap[29]} << 8;
    const std::uint32_t compression = littleEndian32(bitmap + 30);
    if (infoHeaderSize < 40)
        return header;
    // Damaged headers: one longer than the file, pixels inside the headers
    // or inside the masks after a 40-byte header with bit fields.
    if (14 + std::uint64_t{infoHeaderSize} > size)
        return header;
    std::uint64_t headersEnd = 14 + std::uint64_t{infoHeaderSize};
    if ((depth == 16 || depth == 32) && (compression == 3 || compression == 6))
        headersEnd = std::max<std::uint64_t>(headersEnd, compression == 3 ? 66 : 70);
    if (littleEndian32(bitmap + 10) < headersEnd)
        return header;
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return header;
    const bool pairs = compression == 0 || (compression == 1 && depth == 8) || (compression == 2 && depth == 4) ||
                       ((compression == 3 || compression == 6) && (depth == 16 || depth == 32));
    if (!pairs)
        return header;
    header.runLength = compression == 1 || compression == 2;
    if (width < 0 || height == INT32_MIN || (height < 0 && header.runLength))
        return header;
    header.width = std::uint64_t(width);
    header.rows = height < 0 ? std::uint64_t(-std::int64_t(height)) : std::uint64_t(height);
    header.topDown = height < 0;
    header.bitsPerPixel = depth;
    header.dataOffset = littleEndian32(bitmap + 10);
    const std::uint64_t bytesPerPixel = (depth + 7) / 8;
    if (header.pixelCount() * bytesPerPixel > 0x7FFFFFFF || header.width > (1u << 20) || header.rows > (1u << 20))
        return header;
    if (!header.runLength && header.pixelCount() > 0) {
        const std::uint64_t lastPixelByte = (header.width * depth + 7) / 8;
        if (header.dataOffset + (header.rows - 1) * header.storedRowBytes() + lastPixelByte > size)
            return header;
    }
    header.refused = false;
    return header;
}

// The index of every pixel of a palettized picture, bottom row first, as
// the file stores it; `cut` for a run-length stream that ends too soon.
std::vector<std::uint8_t> indicesOf(const Header& header, const std::uint8_t* bitmap, std::size_t size, bool& cut)
{
    cut = false;
    const std::size_t width = std::size_t(header.width), rows = std::size_t(header.rows);
    if (header.runLength) {
        const std::size_t start = header.dataOffset < size ? std::size_t(header.dataOffset) : size;
        const ReferenceDecoding decoded = decodeBitmapRunLengthPlainly(
            std::vector<std::uint8_t>(bitmap + start, bitmap + size), header.bitsPerPixel == 4, width, rows);
        cut = decoded.cutShort;
        return decoded.indices;
    }
    std::vector<std::uint8_t> indices(width * rows);
    for (std::size_t fileRow = 0; fileRow < rows; ++fileRow) {
        const std::size_t row = header.topDown ? rows - 1 - fileRow : fileRow;
        const std::uint64_t rowStart = header.dataOffset + fileRow * header.storedRowBytes();
        for (std::size_t column = 0; column < width; ++column) {
            const std::uint64_t bit = std::uint64_t(column) * header.bitsPerPixel;
            const unsigned byte = bitmap[rowStart + bit / 8];
            const unsigned shift = 8 - header.bitsPerPixel - unsigned(bit % 8);
            indices[row * width + column] = std::uint8_t(byte >> shift & ((1u << header.bitsPerPixel) - 1));
        }
    }
    return indices;
}

// The rows of `indices` in the order the transform step leaves them, when
// the options are a plain order: the default flip, or -f without letters.
bool orderAsAsked(const fuzzinput::Options& options, std::size_t width, std::vector<std::uint8_t>& indices)
{
    if (!options.defaultFlip)
        return options.letters.empty();
    std::vector<std::uint8_t> flipped;
    for (std::size_t end = indices.size(); end > 0 && width > 0; end -= width)
        flipped.insert(flipped.end(), indices.begin() + std::ptrdiff_t(end - width), indices.begin() + std::ptrdiff_t(end));
    indices = flipped;
    return true;
}

// Only the source and the outputs a run is asked for may be in the folder:
// anything else is a temporary file that a run left behind.
void expectNoStrayFile()
{
    DIR* folder = opendir(paths.folder.c_str());
    expect(folder != nullptr, "the temporary folder can be listed");
    const std::string known[] = {".", "..", "in.bmp", "out", "plain", "palette", "raw", "unkeyed", "used"};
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

// The key of the input, as the command line gives it, in both cases of
// hexadecimal digits.
std::string keyText(const fuzzinput::Parts& parts)
{
    char text[7];
    std::snprintf(text, sizeof text, "%02X%02x%02X", parts.key[0], parts.key[1], parts.key[2]);
    return text;
}

// The raw word of an opaque pixel of the key's colour.
unsigned keyedWord(const fuzzinput::Parts& parts)
{
    return unsigned(parts.key[0] >> 3) << 11 | unsigned(parts.key[1] >> 3) << 6 | unsigned(parts.key[2] >> 3) << 1 | 1u;
}

std::vector<std::string> argumentsFor(const fuzzinput::Options& options, const fuzzinput::Parts& parts,
                                      const std::string& target, bool runLength, bool palette)
{
    std::vector<std::string> arguments{"-i", paths.source, "-o", target};
    if (!options.defaultFlip)
        arguments.push_back("-f" + options.letters);
    if (options.key)
        arguments.insert(arguments.end(), {"--key", keyText(parts)});
    if (options.usePalette)
        arguments.push_back("--use-palette=" + paths.usedPalette);
    if (parts.reduce)
        arguments.push_back("--reduce");
    if (parts.dither)
        arguments.push_back("--dither");
    if (parts.colors != 0)
        arguments.insert(arguments.end(), {"--colors", std::to_string(parts.colors)});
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
// The raw words of the same source, options and key.
// The same parts without the colour options: what the plain runs that the
// others are held to are given.
fuzzinput::Parts withoutColorOptions(const fuzzinput::Parts& parts)
{
    fuzzinput::Parts plain = parts;
    plain.reduce = false;
    plain.dither = false;
    plain.colors = 0;
    return plain;
}

std::vector<std::uint8_t> rawWordsOf(const fuzzinput::Options& options, const fuzzinput::Parts& parts)
{
    fuzzinput::Options rawOptions = options;
    rawOptions.output = OutputKind::raw;
    run(argumentsFor(rawOptions, withoutColorOptions(parts), paths.raw, false, false));
    return contentsOf(paths.raw);
}

void checkBuiltPalette(const fuzzinput::Options& options, const fuzzinput::Parts& parts,
                       const std::vector<std::uint8_t>& indices)
{
    const std::vector<std::uint8_t> words = rawWordsOf(options, parts);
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

// An index stream mapped onto --use-palette's palette, as the -pgp32 file
// gives it: a pixel whose raw word has its flag bit clear takes 0; any other
// the lowest entry from 1 that holds its colour, else 0 when entry 0 does.
void checkMappedIndices(const fuzzinput::Options& options, const fuzzinput::Parts& parts,
                        const std::vector<std::uint8_t>& indices)
{
    const std::vector<std::uint8_t> words = rawWordsOf(options, parts);
    const std::vector<std::uint8_t> palette = contentsOf(paths.palette);
    expect(words.size() == 2 * indices.size(), "one index per raw word");
    expect(palette.size() == 512, "the used palette file has 256 entries");
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const unsigned word = unsigned(words[2 * i]) | unsigned(words[2 * i + 1]) << 8;
        const std::size_t index = indices[i];
        if ((word & 1u) == 0) {
            expect(index == 0, "a transparent pixel takes index 0");
            continue;
        }
        const unsigned color = word & ~1u;
        expect(paletteWord(palette, index) == color, "an index stands for its pixel's colour");
        // Entry 0 only when no entry from 1 holds the colour.
        const std::size_t end = index == 0 ? 256 : index;
        for (std::size_t lower = 1; lower < end; ++lower)
            expect(paletteWord(palette, lower) != color, "the lowest entry from 1 that holds the colour");
    }
}

// With --key, the raw words of the run without it, where the key's colour
// alone has lost its flag bit.
void checkKeyedRawWords(const fuzzinput::Options& options, const fuzzinput::Parts& parts,
                        const std::vector<std::uint8_t>& keyed)
{
    fuzzinput::Options unkeyedOptions = options;
    unkeyedOptions.key = false;
    unkeyedOptions.usePalette = false;
    unkeyedOptions.output = OutputKind::raw;
    run(argumentsFor(unkeyedOptions, withoutColorOptions(parts), paths.unkeyed, false, false));
    const std::vector<std::uint8_t> unkeyed = contentsOf(paths.unkeyed);
    expect(unkeyed.size() == keyed.size(), "the key changes no raw file's length");
    const unsigned key = keyedWord(parts);
    for (std::size_t i = 0; i + 1 < keyed.size(); i += 2) {
        const unsigned before = unsigned(unkeyed[i]) | unsigned(unkeyed[i + 1]) << 8;
        const unsigned after = unsigned(keyed[i]) | unsigned(keyed[i + 1]) << 8;
        expect(after == (before == key ? key & ~1u : before), "the key clears the flag of its own colour only");
    }
}

// With --dither, the raw words against the plain run's: the same flag bits,
// the same word where the flag is clear (neither alpha nor the key is
// diffused), and every word the same for a palettized source.
void checkDitheredRawWords(const Header& header, const fuzzinput::Options& options, const fuzzinput::Parts& parts,
                           const std::vector<std::uint8_t>& dithered)
{
    const std::vector<std::uint8_t> plain = rawWordsOf(options, parts);
    expect(plain.size() == dithered.size(), "dithering changes no raw file's length");
    if (header.palettized()) {
        expect(plain == dithered, "a palettized source's raw words are not dithered");
        return;
    }
    for (std::size_t i = 0; i + 1 < plain.size(); i += 2) {
        expect((plain[i] & 1u) == (dithered[i] & 1u), "the flag bit is never diffused");
        if ((plain[i] & 1u) == 0)
            expect(plain[i] == dithered[i] && plain[i + 1] == dithered[i + 1],
                   "a pixel left out of the diffusion keeps its plain word");
    }
}

// With --reduce, -8 on a picture without a palette: the exact outputs when
// its colours fit in --colors entries, else indices below that many, entry 0
// taken by the transparent pixels alone (and then 0x0000).
void checkReducedIndices(const fuzzinput::Options& options, const fuzzinput::Parts& parts,
                         const std::vector<std::uint8_t>& indices)
{
    const OutputKind kind = options.output;
    const int mostEntries = parts.colors != 0 ? parts.colors : 256;
    const std::vector<std::uint8_t> palette = asksForPalette(kind) ? contentsOf(paths.palette) : std::vector<std::uint8_t>{};
    const std::vector<std::uint8_t> stream = contentsOf(paths.target);
    removeOutputs();
    const int exactStatus =
        run(argumentsFor(options, withoutColorOptions(parts), paths.target, isRunLength(kind), asksForPalette(kind)));
    if (exactStatus == 0) {
        const std::vector<std::uint8_t> exact = contentsOf(paths.target);
        int entries = 0;
        if (isRunLength(kind)) {
            // The plain stream of the exact run gives its entries.
            run(argumentsFor(options, withoutColorOptions(parts), paths.plain, false, false));
            for (std::uint8_t index : contentsOf(paths.plain))
                entries = std::max(entries, index + 1);
        } else {
            for (std::uint8_t index : exact)
                entries = std::max(entries, index + 1);
        }
        if (entries <= mostEntries) {
            expect(exact == stream, "colours that fit give the exact index stream");
            if (asksForPalette(kind))
                expect(contentsOf(paths.palette) == palette, "colours that fit give the exact palette");
            return;
        }
    }
    const std::vector<std::uint8_t> words = rawWordsOf(options, parts);
    expect(words.size() == 2 * indices.size(), "one index per raw word");
    bool transparent = false;
    for (std::size_t i = 0; i < indices.size(); ++i)
        transparent = transparent || (words[2 * i] & 1u) == 0;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        expect(indices[i] < mostEntries, "no index past the entries asked for");
        if (transparent)
            expect((indices[i] == 0) == ((words[2 * i] & 1u) == 0), "index 0 is the transparent pixels' alone");
    }
    if (!palette.empty()) {
        for (std::size_t index = std::size_t(mostEntries); index < 256; ++index)
            expect(paletteWord(palette, index) == 0, "no entry past the entries asked for");
        if (transparent)
            expect(paletteWord(palette, 0) == 0, "entry 0 is 0x0000 when kept for transparency");
    }
}

// --use-palette with --reduce: a transparent pixel takes 0; without
// --dither, a colour an entry holds takes the entry the exact rule gives.
void checkNearestMappedIndices(const fuzzinput::Options& options, const fuzzinput::Parts& parts,
                               const std::vector<std::uint8_t>& indices)
{
    const std::vector<std::uint8_t> words = rawWordsOf(options, parts);
    const std::vector<std::uint8_t> palette = contentsOf(paths.palette);
    expect(words.size() == 2 * indices.size(), "one index per raw word");
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const unsigned word = unsigned(words[2 * i]) | unsigned(words[2 * i + 1]) << 8;
        if ((word & 1u) == 0) {
            expect(indices[i] == 0, "a transparent pixel takes index 0");
            continue;
        }
        if (parts.dither)
            continue;
        std::size_t held = 256;
        for (std::size_t entry = 1; entry < 256 && held == 256; ++entry)
            if (paletteWord(palette, entry) == (word & ~1u))
                held = entry;
        if (held != 256)
            expect(indices[i] == held, "a colour held from entry 1 takes the lowest such entry");
    }
}

std::size_t countValues(const std::vector<std::uint8_t>& text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        count += text[i] == '0' && text[i + 1] == 'x';
    return count;
}

void checkAcceptedRun(const Header& header, const fuzzinput::Options& options, const fuzzinput::Parts& parts,
                      int status, const std::vector<std::uint8_t>& indices)
{
    const OutputKind kind = options.output;
    if (kind == OutputKind::raw || kind == OutputKind::rawWithIdleIndexedOptions) {
        expect(status == 0, "an accepted picture is written raw");
        const std::vector<std::uint8_t> words = contentsOf(paths.target);
        expect(words.size() == 2 * header.pixelCount(), "two bytes per pixel in the raw file");
        expect(!exists(paths.palette), "no palette file without -8");
        if (parts.dither)
            checkDitheredRawWords(header, options, parts, words);
        else if (options.key)
            checkKeyedRawWords(options, parts, words);
        return;
    }
    if (kind == OutputKind::cSource) {
        expect(status == 0, "an accepted picture is written as C source");
        const std::vector<std::uint8_t> text = contentsOf(paths.target);
        expect(countValues(text) == header.pixelCount(), "one value per pixel in the C source");
        expect(text.size() >= 2 && text[text.size() - 2] == '}' && text.back() == ';',
               "the C source ends with the closing brace");
        if (parts.dither && header.palettized()) {
            fuzzinput::Options plain = options;
            run(argumentsFor(plain, withoutColorOptions(parts), paths.raw, false, false));
            expect(contentsOf(paths.raw) == text, "a palettized source's C source is not dithered");
        }
        return;
    }
    expect(isIndexed(kind), "every output kind is checked");
    if (parts.reduce && !header.palettized() && !options.usePalette)
        expect(status == 0, "-8 --reduce writes every picture without a palette");
    if ((!header.palettized() || options.usePalette) && status == 1) {
        // More than 256 GP32 colours, or a palette to map onto that is
        // refused or lacks a colour: nothing to write.
        expect(!exists(paths.target), "a picture that cannot be palettized makes no index file");
        expect(!exists(paths.palette), "a picture that cannot be palettized has no palette file");
        return;
    }
    expect(status == 0, "a picture is written indexed");
    const std::vector<std::uint8_t> stream = contentsOf(paths.target);
    const std::vector<std::uint8_t> plain = isRunLength(kind) ? contentsOf(paths.plain) : stream;
    // One index per pixel, from the file or from a palette built for it.
    expect(plain.size() == header.pixelCount(), "the plain stream holds one byte per pixel");
    if (header.palettized() && !header.png && !options.usePalette) {
        std::vector<std::uint8_t> expected = indices;
        if (orderAsAsked(options, std::size_t(header.width), expected))
            expect(plain == expected, "the plain stream holds the indices the file stores");
    }
    if (isRunLength(kind))
        expect(stream == encodeRunLengthByteByByte(plain), "the run-length stream follows the byte-by-byte rule");
    if (options.usePalette && asksForPalette(kind) && parts.reduce)
        checkNearestMappedIndices(options, parts, plain);
    else if (options.usePalette && asksForPalette(kind))
        checkMappedIndices(options, parts, plain);
    else if (!header.palettized() && parts.reduce)
        checkReducedIndices(options, parts, plain);
    else if (!header.palettized() && asksForPalette(kind))
        checkBuiltPalette(options, parts, plain);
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
    paths.unkeyed = paths.folder + "/unkeyed";
    paths.usedPalette = paths.folder + "/used";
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
    fuzzinput::Parts parts;
    if (!fuzzinput::splitInput(options, data, size, parts))
        return -1;
    const std::uint8_t* bitmap = parts.file;
    const std::size_t bitmapSize = parts.fileSize;
    const Header header = headerOf(bitmap, bitmapSize);
    // A run-length stream or a PNG may claim far more pixels than its bytes
    // hold; an uncompressed bitmap must hold its pixels.
    if (!header.refused && (header.runLength || header.png) &&
        header.pixelCount() * (header.bitsPerPixel > 8 ? header.bitsPerPixel / 8 : 1) > largestClaimedBytes)
        return -1;  // not added to the corpus
    if (!header.refused && header.png && (header.width > (1u << 20) || header.rows > (1u << 20)))
        return -1;
    bool cut = false;
    const std::vector<std::uint8_t> indices = !header.refused && !header.png && header.palettized()
                                                  ? indicesOf(header, bitmap, bitmapSize, cut)
                                                  : std::vector<std::uint8_t>{};

    if (header.png && options.fixPngChecksums) {
        const std::vector<std::uint8_t> fixed = withPngChecksumsFixed(bitmap, bitmapSize);
        writeInput(paths.source, fixed.data(), fixed.size());
    } else {
        writeInput(paths.source, bitmap, bitmapSize);
    }
    if (options.usePalette)
        writeInput(paths.usedPalette, parts.palette, parts.paletteSize);
    removeOutputs();
    const bool runLength = isRunLength(options.output);
    if (runLength)
        run(argumentsFor(options, parts, paths.plain, false, false));
    const int status = run(argumentsFor(options, parts, paths.target, runLength, asksForPalette(options.output)));

    // A count of 1 is refused before the source is read.
    if (parts.colors == 1) {
        expect(status == 1 && !exists(paths.target) && !exists(paths.plain), "a bad --colors writes nothing");
        return 0;
    }
    // Every output of these runs fails or succeeds with the run as a whole.
    if (status == 1)
        expect(!exists(paths.target) && !exists(paths.palette), "a failed run leaves no output file");
    // A PNG is refused when it does not decode, which only the run tells:
    // the converter then writes nothing at all.
    if (header.refused || cut || (header.png && status == 1 && !exists(paths.target))) {
        expect(status == 1, "a refused source fails the run");
        expect(!exists(paths.plain), "a refused source leaves no output file");
        return 0;
    }
    checkAcceptedRun(header, options, parts, status, indices);
    return 0;
}
