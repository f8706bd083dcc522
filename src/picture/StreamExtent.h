// How much of a source that cannot seek (a pipe, a FIFO, a device) is worth
// reading, told from its first bytes: what is no picture is refused from
// those alone, a bitmap is read as far as its header says it reaches, and a
// PNG is read in order as it is decoded, never held.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/SourceFile.h"

// A StreamExtent for every format the converter reads.
StreamPlan pictureStreamExtent(const std::uint8_t* head, std::size_t count);
