// The diffused values are held whole, upright, as a 16-bit picture of their
// own whose channel masks give each value back as it is: the raw and C
// writers then lay them out, in the output's orientation, as they lay out
// any picture.
#include "gp32/DitheredWriters.h"

#include <cstdint>
#include <memory>
#include <new>

#include "files/ByteOrder.h"
#include "gp32/CSourceWriter.h"
#include "gp32/DitherTargets.h"
#include "gp32/ErrorDiffusion.h"
#include "gp32/RawWriter.h"
#include "gp32/UprightColors.h"
#include "messages/Messages.h"
#include "picture/PictureView.h"

namespace {

// Widened and cut again, these fields are the value's own bits.
const WordChannels gp32WordChannels = WordChannels::ofMasks(0xF800, 0x07C0, 0x003E, 0x0001);
const WordChannels rgb565Channels = WordChannels::ofMasks(0xF800, 0x07E0, 0x001F);

// The values of every pixel of the upright picture, little-endian, into
// `values`; true when the memory could not be had (message printed) or the
// rows could not be read.
template <typename Target>
[[nodiscard]] bool diffuseUpright(const Picture& picture, const ColorKey& key, Target& target, PixelBuffer& values)
{
    const std::size_t width = static_cast<std::size_t>(picture.storedWidth());
    const std::size_t total = picture.pixelCount();
    const std::size_t rowSlots = width > 0 ? width : 1;
    std::unique_ptr<PixelColor[]> colors(new (std::nothrow) PixelColor[rowSlots]);
    std::unique_ptr<std::uint16_t[]> row(new (std::nothrow) std::uint16_t[rowSlots]);
    ErrorDiffusion diffusion;
    if (total > SIZE_MAX / 2 || !colors || !row || diffusion.allocate(width) || values.allocate(2 * total)) {
        messages::noMemoryForPicture(picture.sourceName, picture.width, picture.height);
        return true;
    }
    std::uint8_t* const bytes = values.data();
    return forEachUprightRow(picture, key, colors.get(), [&](const PixelColor* pixels, std::size_t y) {
        diffusion.row(pixels, target, row.get());
        std::uint8_t* out = bytes + 2 * y * width;
        for (std::size_t x = 0; x < width; ++x)
            storeU16LE(out + 2 * x, row[x]);
    });
}

}  // namespace

bool saveDitheredGp32(const char* path, const Picture& picture, const ColorKey& key)
{
    Gp32WordTarget target;
    PixelBuffer words;
    if (diffuseUpright(picture, key, target, words))
        return true;
    const Picture held = valuesHeldUpright(picture, std::move(words), 16, gp32WordChannels);
    PictureView view(held);
    // Keyed pixels have lost their flag already; a diffused word that lands
    // on the key's colour is no keyed pixel.
    return saveGp32(path, view);
}

bool saveDitheredCSource(const char* path, const char* name, const Picture& picture)
{
    Rgb565Target target;
    PixelBuffer values;
    if (diffuseUpright(picture, ColorKey{}, target, values))
        return true;
    const Picture held = valuesHeldUpright(picture, std::move(values), 16, rgb565Channels);
    PictureView view(held);
    return saveCSource(path, name, view);
}
