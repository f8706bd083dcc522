// PNG sources, read with libspng into the same Picture a bitmap of the same
// pixels gives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/Picture.h"
#include "files/SourceFile.h"

// Decodes the whole PNG (a source with the PNG signature, whatever its name)
// from its first byte into `picture`, then prints the loading message. True
// on failure, after printing the only message of the refusal. In a build
// without libspng, every PNG is refused so.
[[nodiscard]] bool readPngPicture(SourceFile& source, const char* path, Picture& picture);
