// The converter's texts, each with its kind. Scripts match on these bytes:
// a text here changes only with a reason written beside it.
#include "messages/Messages.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "console/Console.h"
#include "console/PrintfFormat.h"
#include "gp32/Psnr.h"

namespace messages {
namespace {

// Turns each outcome of a conversion into one fixed text, formats its values and hands it to the
// console layer. The functions choose a kind and a format and pass both to report(), the single
// gate to the output. The gate reads this flag, shared by the whole program: while it is false,
// notices and progress lines are dropped and errors still come out. The flag starts true, so
// showNotes(false) has to be called before the first note that should stay hidden. Accented
// letters are written as single Latin-1 bytes in hex escapes, so the output does not depend on the
// encoding of the source.
bool notesShown = true;

// The decibels as "%.1f" would print them (they are never negative), or
// "inf" for a picture that came through without a difference; worked out
// in tenths, so that every machine prints the same figure.
struct Decibels {
    // The text lives inside the object, so a pointer to it is good only as long as the Decibels
    // itself.
    char text[16];
    explicit Decibels(const Psnr& psnr) { formatPsnr(psnr, text); }
};

// Declared apart from its definition because GCC takes a trailing attribute only on a declaration.
// The 2 and 3 are the positions of the format and of its first value, by which the compiler can
// check each call below.
void report(Kind kind, const char* format, ...) GP32CONV_PRINTF_LIKE(2, 3);

// Drops the message or passes the format and its values on as a va_list. The values go through
// `...` unconverted, so callers cast them to the exact type their format names.
void report(Kind kind, const char* format, ...)
{
    // Tested before the values are touched, so a hidden note costs no formatting; an error passes
    // whatever the flag says.
    if (kind != Kind::error && !notesShown)
        return;
    va_list arguments;
    va_start(arguments, format);
    // The list is used up by this call; a second use of the values would need a va_copy made
    // beforehand.
    sayList(format, arguments);
    va_end(arguments);
}

}  // namespace

// Takes effect from the next message on; what was already reported stays.
void showNotes(bool shown)
{
    notesShown = shown;
}

void strayArgument(const char* argument)
{
    report(Kind::notice, "INFO : Je ne comprends pas '%s'. Je l'ignore donc.\n", argument);
}

void unknownFlag(char letter)
{
    // A hex escape runs on over every hex digit after it; the full stop here ends it, so the
    // literal needs no split.
    report(Kind::notice, "INFO : -%c Flag ignor\xE9.\n", letter);
}

void unknownPaletteType(char letter, const char* type)
{
    report(Kind::notice, "INFO : Flag -%c : Type de palette inconnu '%s'\n", letter, type);
}

void valueMissing(char letter)
{
    report(Kind::error, "ERREUR : Flag -%c sans valeur.\n", letter);
}

void longValueMissing(const char* option)
{
    report(Kind::error, "ERREUR : Flag %s sans valeur.\n", option);
}

void sourceNotNamed()
{
    // The literal is cut after \xE9 because the next letter, c, is a hex digit: joined, the escape
    // would read \xE9c, too large for a char.
    report(Kind::error, "ERREUR : Fichier Source non sp\xE9" "cifi\xE9.");
}

void targetNotNamed()
{
    // The text ends without a line break, and adding one would change the bytes that scripts
    // match.
    report(Kind::error, "ERREUR : Fichier Cible non sp\xE9" "cifi\xE9.");
}

void notACIdentifier(const char* name)
{
    report(Kind::error, "ERREUR : '%s' n'est pas un nom de tableau C.\n", name);
}

void sameFile(const char* output, const char* other)
{
    report(Kind::error, "ERREUR : '%s' et '%s' sont le m\xEAme fichier.\n", output, other);
}

void isStandardOutput(const char* output)
{
    report(Kind::error, "ERREUR : '%s' est la sortie standard, o\xF9 vont aussi les messages.\n", output);
}

void notAColorKey(const char* value)
{
    report(Kind::error, "ERREUR : '%s' n'est pas une couleur RRGGBB.\n", value);
}

void notAColorCount(const char* value)
{
    // The space after \xE0 ends the escape; without it the digits of 256 would be read as part of
    // it.
    report(Kind::error, "ERREUR : '%s' n'est pas un nombre de couleurs de 2 \xE0 256.\n", value);
}

// The notes name the options in the forms the manual gives them, whatever
// case was typed.
void runLengthWithoutIndices()
{
    // A notice, not an error: it disappears when notes are hidden, as do the five other notes on
    // ignored options below.
    report(Kind::notice, "INFO : -r sans -8 : ignor\xE9.\n");
}

void paletteFileWithoutIndices()
{
    report(Kind::notice, "INFO : -pgp32 sans -8 : ignor\xE9.\n");
}

void usePaletteWithoutIndices()
{
    report(Kind::notice, "INFO : --use-palette sans -8 : ignor\xE9.\n");
}

void arrayNameWithIndices()
{
    report(Kind::notice, "INFO : -t avec -8 : ignor\xE9.\n");
}

void reduceWithoutIndices()
{
    report(Kind::notice, "INFO : --reduce sans -8 : ignor\xE9.\n");
}

void colorsWithoutReduce()
{
    report(Kind::notice, "INFO : --colors sans --reduce : ignor\xE9.\n");
}

void plantedLink(const char* output)
{
    report(Kind::error, "ERREUR : '%s' : lien symbolique d'un autre utilisateur dans un dossier partag\xE9.\n", output);
}

void sourceCannotOpen(const char* path)
{
    report(Kind::error, "ERREUR : '%s' ne peut pas \xEAtre ouvert.\n", path);
}

void sourceUnreadable(const char* path, int error)
{
    // `error` is an errno value handed in by the caller, since errno itself may have changed by
    // now. The words come from the C library, so this part of the text can differ between systems.
    report(Kind::error, "ERREUR : '%s' ne peut pas \xEAtre lu (%s).\n", path, std::strerror(error));
}

void sourceCutShort(const char* path)
{
    report(Kind::error, "ERREUR : '%s' est tronqu\xE9 : les pixels s'arr\xEAtent avant la fin de l'image.\n", path);
}

void notABitmap(const char* path)
{
    report(Kind::error, "ERREUR : '%s' n'est pas un bitmap.\n", path);
}

void tooShortForABitmap(const char* path)
{
    report(Kind::error, "ERREUR : '%s' est trop court pour \xEAtre un bitmap.\n", path);
}

void tooLarge(const char* path, std::int32_t width, std::int32_t height)
{
    // The casts make the values match %d whatever type the platform has behind std::int32_t.
    report(Kind::error, "ERREUR : '%s' : image trop grande (%dx%d).\n", path, static_cast<int>(width),
           static_cast<int>(height));
}

void noMemoryForPicture(const char* path, std::int32_t width, std::int32_t height)
{
    report(Kind::error, "ERREUR : '%s' : m\xE9moire insuffisante pour l'image (%dx%d).\n", path,
           static_cast<int>(width), static_cast<int>(height));
}

void headerSizeRefused(const char* path, std::uint32_t size)
{
    // Printed as unsigned, so a size of 0xFFFFFFFF shows as 4294967295 and not as -1.
    report(Kind::error, "ERREUR : '%s' : en-t\xEAte de %u octets non pris en charge.\n", path,
           static_cast<unsigned>(size));
}

void pixelsInHeaders(const char* path, std::uint32_t dataOffset)
{
    report(Kind::error, "ERREUR : '%s' : les pixels commencent dans l'en-t\xEAte (position %u).\n", path,
           static_cast<unsigned>(dataOffset));
}

void depthRefused(const char* path, int bitsPerPixel)
{
    report(Kind::error, "ERREUR : '%s' : profondeur de %d bits non prise en charge.\n", path, bitsPerPixel);
}

void compressionRefused(const char* path, std::uint32_t compression)
{
    report(Kind::error, "ERREUR : '%s' : compression %u non prise en charge.\n", path,
           static_cast<unsigned>(compression));
}

void dimensionsRefused(const char* path, std::int32_t width, std::int32_t height)
{
    report(Kind::error, "ERREUR : '%s' : dimensions %dx%d non prises en charge.\n", path, static_cast<int>(width),
           static_cast<int>(height));
}

void pngNotBuiltIn(const char* path)
{
    report(Kind::error, "ERREUR : '%s' est un PNG : ce gp32conv a \xE9t\xE9 construit sans lecture PNG.\n", path);
}

// `reason` goes into the text as it is given, so its wording is not fixed here.
void pngUnreadable(const char* path, const char* reason)
{
    report(Kind::error, "ERREUR : '%s' : PNG illisible (%s).\n", path, reason);
}

void loading(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel, std::int32_t colorCount)
{
    report(Kind::progress, "Loading a %dx%d %dbits (%d colors) picture...\n", static_cast<int>(width),
           static_cast<int>(height), static_cast<int>(bitsPerPixel), static_cast<int>(colorCount));
}

void readingPalette()
{
    report(Kind::progress, "Reading palette...\n");
}

void noMemoryForTurn(std::size_t width, std::size_t height)
{
    // Sizes come as std::size_t here, hence %zu, where the other messages print int dimensions.
    report(Kind::error, "ERREUR : m\xE9moire insuffisante pour tourner l'image (%zux%zu).\n", width, height);
}

void alreadyPalettized()
{
    report(Kind::progress, "Already palettized. Skip PALETTIZATION sequence!\n");
}

// A complaint, though in the words of a progress note: it says that no
// index stream will come.
void cannotPalettize()
{
    report(Kind::error, "Can't do PALETTIZATION... :(\n");
}

void noMemoryForIndices(std::int32_t width, std::int32_t height)
{
    report(Kind::error, "ERREUR : m\xE9moire insuffisante pour les index de l'image (%dx%d).\n",
           static_cast<int>(width), static_cast<int>(height));
}

void tooManyColors(const char* path)
{
    // Cut before "duire" because d is a hex digit too.
    report(Kind::error, "ERREUR : '%s' : plus de 256 couleurs GP32, \xE0 r\xE9" "duire avant la conversion.\n", path);
}

void palettized(int entryCount)
{
    report(Kind::progress, "Palettized: %d colors.\n", entryCount);
}

void reduced(int entryCount, const Psnr& psnr)
{
    // The unnamed Decibels lives until the end of the whole statement, so its text is still there
    // while report() formats it.
    report(Kind::progress, "Reduced to %d colors (PSNR %s dB).\n", entryCount, Decibels(psnr).text);
}

void noPaletteForIndices()
{
    report(Kind::error, "ERREUR : 01254 !\n\n");
}

// A complaint too: no palette file will come.
void cannotSavePalette()
{
    // Being an error, it is printed even with notes hidden, unlike the progress line that
    // announces the saving.
    report(Kind::error, "Can't save palette...\n");
}

void savingPalette(const char* path)
{
    report(Kind::progress, "Saving GP32 palette file '%s'...\n", path);
}

void paletteSourceHasNoPalette(const char* path)
{
    report(Kind::error, "ERREUR : '%s' n'a pas de palette.\n", path);
}

void notAPaletteSource(const char* path)
{
    report(Kind::error, "ERREUR : '%s' n'est ni une palette GP32 de 512 octets ni une image \xE0 palette.\n", path);
}

void colorNotInPalette(const char* sourcePath, const PixelColor& color, std::int32_t x, std::int32_t y,
                       const char* palettePath)
{
    // Two hex digits a channel, red first, the RRGGBB form a colour key is given in: red 255,
    // green 128, blue 0 prints FF8000. Alpha is not shown.
    report(Kind::error, "ERREUR : '%s' : la couleur %02X%02X%02X (x %d, y %d) n'est pas dans la palette '%s'.\n",
           sourcePath, static_cast<unsigned>(color.red), static_cast<unsigned>(color.green),
           static_cast<unsigned>(color.blue), static_cast<int>(x), static_cast<int>(y), palettePath);
}

void mappedOntoPalette(const char* palettePath)
{
    report(Kind::progress, "Mapped onto palette '%s'.\n", palettePath);
}

void mappedOntoPaletteApproximately(const char* palettePath, const Psnr& psnr)
{
    // The same words as the note without a figure, with the PSNR put in before the full stop.
    report(Kind::progress, "Mapped onto palette '%s' (PSNR %s dB).\n", palettePath, Decibels(psnr).text);
}

void tooManySharedColors()
{
    // One fewer than the 256 of tooManyColors(): a shared palette keeps entry 0 for transparent
    // pixels.
    report(Kind::error, "ERREUR : plus de 255 couleurs GP32 dans ces images, \xE0 r\xE9" "duire avant la conversion.\n");
}

void sharedPaletteBuilt(int entryCount)
{
    report(Kind::progress, "Palette: %d colors.\n", entryCount);
}

void sharedPaletteReduced(int entryCount, const Psnr& psnr)
{
    report(Kind::progress, "Palette: %d colors (reduced, PSNR %s dB).\n", entryCount, Decibels(psnr).text);
}

void noMemoryForReduction()
{
    report(Kind::error, "ERREUR : m\xE9moire insuffisante pour r\xE9" "duire les couleurs.\n");
}

void targetCannotOpen(const char* path)
{
    // "en lecture" is what the converter has always said here; scripts match on it.
    report(Kind::error, "ERREUR : '%s' ne peut pas \xEAtre ouvert en lecture !\n\n", path);
}

// `error` may be 0 when no system call left a reason; EIO then stands in, since strerror(0) would
// describe a success in the middle of a failure.
void targetNotWrittenWhole(const char* path, int error)
{
    // The old target is still there, untouched, so the reason is all there
    // is to say.
    report(Kind::error, "ERREUR : '%s' n'a pas pu \xEAtre \xE9" "crit enti\xE8rement (%s).\n", path,
           std::strerror(error != 0 ? error : EIO));
}

}  // namespace messages
