// Every message the converter prints, by name. Each text is written once, in
// Messages.cpp, with its kind beside it; a caller says which message and
// with what, never how it reads. The texts are Windows-1252 and go to
// standard output through the console layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/PixelFormat.h"

struct Psnr;

namespace messages {

// Errors begin with "ERREUR : ", notices with "INFO : "; progress notes say
// in English what the run is doing.
enum class Kind { error, notice, progress };

// Whether notices and progress notes are printed (--quiet: errors only). On
// until told otherwise; each run of the converter says which.
void showNotes(bool shown);

// The command line.
void strayArgument(const char* argument);
void unknownFlag(char letter);  // a lone "-" has the letter '\0', printed as that byte
void unknownPaletteType(char letter, const char* type);
void valueMissing(char letter);
void longValueMissing(const char* option);  // the option as typed
void sourceNotNamed();  // no line end, as it always was
void targetNotNamed();  // no line end
void notACIdentifier(const char* name);
void sameFile(const char* output, const char* other);
void isStandardOutput(const char* output);
void notAColorKey(const char* value);  // --key, as typed
void notAColorCount(const char* value);  // --colors, as typed
void plantedLink(const char* output);  // a link another user may have planted in a shared folder

// Options that do nothing in the run asked for.
void runLengthWithoutIndices();
void paletteFileWithoutIndices();
void usePaletteWithoutIndices();
void arrayNameWithIndices();
void reduceWithoutIndices();
void colorsWithoutReduce();

// The source.
void sourceCannotOpen(const char* path);
void sourceUnreadable(const char* path, int error);  // `error` is the system's errno
void sourceCutShort(const char* path);
void notABitmap(const char* path);
void tooShortForABitmap(const char* path);
void tooLarge(const char* path, std::int32_t width, std::int32_t height);
void noMemoryForPicture(const char* path, std::int32_t width, std::int32_t height);
void headerSizeRefused(const char* path, std::uint32_t size);
void pixelsInHeaders(const char* path, std::uint32_t dataOffset);
void depthRefused(const char* path, int bitsPerPixel);
void compressionRefused(const char* path, std::uint32_t compression);
void dimensionsRefused(const char* path, std::int32_t width, std::int32_t height);
void pngNotBuiltIn(const char* path);
void pngUnreadable(const char* path, const char* reason);
void loading(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel, std::int32_t colorCount);
void readingPalette();

// A quarter turn.
void noMemoryForTurn(std::size_t width, std::size_t height);

// The index stream and the palette file.
void alreadyPalettized();
void cannotPalettize();
void noMemoryForIndices(std::int32_t width, std::int32_t height);
void tooManyColors(const char* path);
void palettized(int entryCount);
// A picture of too many colours given a palette it had not (--reduce):
// entries used, entry 0 included, and how near the picture came.
void reduced(int entryCount, const Psnr& psnr);
void noPaletteForIndices();  // a picture without a palette whose depth is not 24
void cannotSavePalette();
void savingPalette(const char* path);

// A palette given to map the picture onto (--use-palette), read as a source
// is: its refusals are the source's messages, and these.
void paletteSourceHasNoPalette(const char* path);
void notAPaletteSource(const char* path);
// The first pixel, in output order, whose colour no entry holds: its 8-bit
// channels as read, its column and row in the output.
void colorNotInPalette(const char* sourcePath, const PixelColor& color, std::int32_t x, std::int32_t y,
                       const char* palettePath);
void mappedOntoPalette(const char* palettePath);
// Mapped with --reduce, some colours onto the nearest entry instead.
void mappedOntoPaletteApproximately(const char* palettePath, const Psnr& psnr);

// The palette shared by several pictures (gp32pal).
void tooManySharedColors();
void sharedPaletteBuilt(int entryCount);
void sharedPaletteReduced(int entryCount, const Psnr& psnr);
void noMemoryForReduction();  // the counters and tables of a reduction over several pictures

// Outputs.
void targetCannotOpen(const char* path);
void targetNotWrittenWhole(const char* path, int error);

}  // namespace messages
