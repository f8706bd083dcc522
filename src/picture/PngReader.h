// PNG sources, read with libspng into the same Picture a bitmap of the same
// pixels gives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/Picture.h"
#include "picture/SourceFile.h"

constexpr std::size_t pngSignatureBytes = 8;

// Whether the first bytes of a source are the PNG signature: such a source
// is a PNG whatever its name.
bool isPngSignature(const std::uint8_t* bytes, std::size_t count);

// Decodes the whole PNG from its first byte into `picture`, then prints the
// loading message. True on failure, after printing the only message of the
// refusal. In a build without libspng, every PNG is refused so.
[[nodiscard]] bool readPngPicture(SourceFile& source, const char* path, Picture& picture);
