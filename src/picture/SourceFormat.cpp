// Tells the formats apart by their signatures.
#include "picture/SourceFormat.h"

#include <cstring>

namespace {

// Compares the leading bytes with one signature after another, checking the count before each look
// so that nothing past it is read.
constexpr std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

}  // namespace

SourceFormat sourceFormatOf(const std::uint8_t* first, std::size_t count)
{
    if (count >= sizeof pngSignature && std::memcmp(first, pngSignature, sizeof pngSignature) == 0)
        return SourceFormat::png;
    // Two bytes settle this one; a lone 'B' stays unknown.
    if (count >= 2 && first[0] == 'B' && first[1] == 'M')
        return SourceFormat::bitmap;
    return SourceFormat::unknown;
}
